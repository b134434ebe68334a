#pragma once
// "Выбор папки": a tree of the folders below a root folder, from which the user picks one. A
// root that is no folder falls back to the texture folder; folders are read when their node is
// opened (links are not followed), and every showing starts without a chosen node.
#include "startup/ui/NkForm.h"

#include <QIcon>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace Catalogue {

class TOpenFolder : public TNkForm {
    Q_OBJECT
public:
    explicit TOpenFolder(QWidget *parent = nullptr);
    void SetRoot(const QString &path) { FRoot = path; }
    const QString &Root() const { return FRoot; }
    // The answer after the dialog closed: the chosen folder's full path, empty for none.
    const QString &ChosenFolder() const { return FChosenFolder; }
    // The characters after the last separator ('/' or '\'); empty for a path ending with one.
    static QString FolderCaption(const QString &path);
    // The node pressed last (null: a press beside every node, which also empties the answer)
    // and the buttons' actions.
    void FoldersMouseDown(QTreeWidgetItem *node);
    void OkBtnClick();
    void CancelBtnClick();
    QTreeWidgetItem *ClickedNode() const { return FClickedNode; }

    QTreeWidget *Folders;
    QToolButton *OkBtn, *CancelBtn;
    QList<QIcon> Icons;  // image 0: the picture of every folder's node

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *AddFolder(const QString &path, QTreeWidgetItem *parent);
    void ReadChildren(QTreeWidgetItem *node);
    QString FRoot;
    QString FChosenFolder;
    QTreeWidgetItem *FClickedNode = nullptr;
};

}
