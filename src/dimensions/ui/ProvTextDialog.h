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

    // The handlers of the form: a new folder, the folder deleted, the chosen folder's label put
    // into editing, a new text, the chosen text deleted; a folder chosen in the tree, its label
    // put into editing and renamed (the renamed folder becomes the current one); a grid cell
    // chosen or edited; the buttons.
    void N7Click();
    void N10Click();
    void N11Click();
    void N8Click();
    void N13Click();
    void TreeView1Click(QTreeWidgetItem *item);
    void TreeView1DblClick(QTreeWidgetItem *item);
    void TreeView1Edited(QTreeWidgetItem *item);
    void NameTextListSelectCell(int row);
    void NameTextListSetEditText(int row, int column);
    void NameTextListGetEditText() {}
    void NameTextListRowMoved() {}
    void BitBtn1Click();
    void BitBtn2Click();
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
