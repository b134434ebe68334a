// The objects by name over the views, shown and hidden by "Список объектов".
#include "engine/MyD3DApp.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectNameFrame.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "regimes/ui/FormSelectByName.h"
#include "startup/Translation.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>

// Puts the object list into a tool bar of its own, with a "..." button for the selection by name
// and a checkable command that shows or hides the bar. The list and the dialog work over the
// information tree found from the furniture tree, and both redraw the views through RequestRender.
// The list gets its tree before it is first filled; later changes come through RefreshObjectList
// and RefreshObjectListFrom.
void TSDIAppForm::WireObjectList()
{
    QToolBar *bar = addToolBar(NkText("Список объектов"));
    bar->setObjectName(QStringLiteral("plObjects"));
    frmObjectName1 = new TfrmObjectName(bar);
    frmObjectName1->setMinimumWidth(260);
    bar->addWidget(frmObjectName1);
    frmObjectName1->RequestRender = [this] { FD3DApp->Render(); };
    frmObjectName1->SetInfoTree(InfoFurniture::FindInfoTree(FFurnitureTree));
    frmObjectName1->RefreshObjectList();
    // "..." opens the selection by name over the document's information tree.
    auto *byName = new Regime::TFormSelectByName(ProgramFolderFile("settings.ini"), this);
    byName->RequestRender = [this] { FD3DApp->Render(); };
    auto *more = new QToolButton(frmObjectName1);
    more->setObjectName(QStringLiteral("btnSelectByName"));
    more->setText(QStringLiteral("..."));
    more->setToolTip(NkText("Выбрать по имени"));
    frmObjectName1->ButtonRow()->addWidget(more);
    connect(more, &QToolButton::clicked, this, [this, byName] {
        // The dialog is made once but the tree is looked up at each opening, so it works over the
        // current one.
        byName->SetTree(InfoFurniture::FindInfoTree(FFurnitureTree));
        byName->ShowModal();
    });
    QAction *list = FMainToolBar->AddCommand(QStringLiteral("btnObjectList"), QStringLiteral("view-list-symbolic"),
                                             NkText("Список объектов"), {});
    list->setCheckable(true);
    // Checked before the connection is made, so this first check does not call setVisible.
    list->setChecked(true);
    connect(list, &QAction::toggled, bar, &QWidget::setVisible);
}

void TSDIAppForm::RefreshObjectList()
{
    // Does nothing until WireObjectList has made the list, so other commands can call it at any
    // time.
    if (frmObjectName1) frmObjectName1->RefreshObjectList();
}

void TSDIAppForm::RefreshObjectListFrom(TInfoFurnitureTree *tree)
{
    // The information tree goes before the window's widgets: the list lets it go first.
    if (frmObjectName1) frmObjectName1->SetInfoTree(tree);
}
