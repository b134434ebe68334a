#pragma once
// "Выбор шаблона шкафа" and "Выбор панели": the folder tree pair over an OK/Cancel strip. No
// command opens them and no catalogue tables are bound to them yet.
#include <QDialog>
#include <QIcon>
#include <QList>

class QFileDialog;
class QMenu;
class QPushButton;

namespace Catalogue {

class TFrameABaseFolderTree;

class TFormDBSelTemplate : public QDialog {
public:
    TFrameABaseFolderTree *FrameABaseFolderTree1;
    QPushButton *SpeedButton1, *SpeedButton2;  // "Отмена", "ОК"

protected:
    TFormDBSelTemplate(QWidget *parent, const char *objectName, const char *title);
};

class TFormDBSelCupboards : public TFormDBSelTemplate {
public:
    explicit TFormDBSelCupboards(QWidget *parent = nullptr);

private:
    // A double click in the list ends the run with OK, in place of the list's own handling.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The panel chooser also carries a popup menu (the list's context menu, with no commands), an
// open and a save file dialog and two image lists; nothing fills or reads them yet.
class TFormDBSelPanels : public TFormDBSelTemplate {
public:
    explicit TFormDBSelPanels(QWidget *parent = nullptr);

    QMenu *PopupMenu1;
    QList<QIcon> ImageList1, ImageList2;  // small and large pictures
    // The file dialogs are made on first use.
    QFileDialog *OpenDialog1();
    QFileDialog *SaveDialog1();

private:
    QFileDialog *FOpenDialog = nullptr, *FSaveDialog = nullptr;
};

} // namespace Catalogue
