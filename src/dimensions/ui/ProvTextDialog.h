#pragma once
// "Предопределенный текст": the prepared texts library as a tree of folders and a grid of the
// current folder's texts with their explanations; opened to edit the library or to choose a
// text for a label. The library is saved when the dialog goes.
#include "dimensions/ProvText.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QMenu;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Dimensions {

class TProvText : public TNkForm {
public:
    // The library of the file; a damaged file is named through the message.
    TProvText(const QString &fileName, QWidget *parent = nullptr);
    ~TProvText() override;

    // Opened for choosing: true with the chosen text in ChosenText, false when cancelled (any
    // text, "0" too, can be chosen).
    bool Execute();
    TProvTextLibrary &Library() { return FLibrary; }
    QString ChosenText;
    bool Cancelled = false;
    QString LoadMessage;

    void NewFolder();
    void DeleteFolder();
    void NewText();
    void DeleteText();
    void ChooseFolder(QTreeWidgetItem *item);
    void FillGrid();
    void BuildTree();

    QTreeWidget *TreeView1;
    QTableWidget *NameTextList;
    QMenu *AddMenu;
    // Tests run the modal part themselves.
    std::function<int()> RunModal;

private:
    TFolderText *FolderOf(QTreeWidgetItem *item);
    QString FFileName;
    TProvTextLibrary FLibrary;
    TFolderText *FCurrentFolder = nullptr;
    bool FFilling = false;
};

}
