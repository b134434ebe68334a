#pragma once
// The objects catalogue editor "Редактирование каталога обьектов": the catalogue tree beside
// the product editor, and the export of the chosen folder or product as 3DS model folders.
#include <QDialog>
#include <functional>

namespace Catalogue {
class TFrameABaseTree;
class TAFolderBase;
}
class QPushButton;
class QTabWidget;

namespace Objects {

class TFrameDBRowObjectProduct;
class TObjectDatabases;

class TObjectsDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TObjectsDBForm(QWidget *parent = nullptr);
    void SetDatabases(TObjectDatabases *db);
    // Exports the tree's current row below the folder; reports what was written, skipped and
    // what failed.
    void ExportClick();
    // The row's models (a product, or a folder with everything below it) written below `folder`,
    // with a report of what was written and what was not.
    void ExportTo(Catalogue::TAFolderBase *row, const QString &folder);

    // The folder the export writes into (a folder dialog unless a host or a test sets its own).
    std::function<QString()> ChooseFolder;
    std::function<QString(const QString &)> FindTexture;
    std::function<void(const QString &)> ShowMessage;
    // The main window's virtual light: its state and its switch.
    std::function<bool()> GlobalLightOn;
    std::function<void()> ToggleGlobalLight;

    Catalogue::TFrameABaseTree *FrameABaseTree1 = nullptr;
    TFrameDBRowObjectProduct *FrameDBRowObjectProduct1 = nullptr;
    QPushButton *btnExport = nullptr;
    QTabWidget *pcPages = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TObjectDatabases *FDb = nullptr;
    bool FLightWasOn = true;
};

}
