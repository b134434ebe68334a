// The objects by name over the views, shown and hidden by "Список объектов".
#include "engine/MyD3DApp.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectNameFrame.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "startup/Translation.h"

#include <QAction>
#include <QToolBar>

void TSDIAppForm::WireObjectList()
{
    QToolBar *bar = addToolBar(NkText("Список объектов"));
    bar->setObjectName(QStringLiteral("plObjects"));
    FObjectName = new TfrmObjectName(bar);
    FObjectName->setMinimumWidth(260);
    bar->addWidget(FObjectName);
    FObjectName->RequestRender = [this] { FD3DApp->Render(); };
    FObjectName->SetInfoTree(InfoFurniture::FindInfoTree(FFurnitureTree.get()));
    FObjectName->RefreshObjectList();
    QAction *list = FMainToolBar->AddCommand(QStringLiteral("SpeedButton2"), QStringLiteral("view-list-symbolic"),
                                             NkText("Список объектов"), {});
    list->setCheckable(true);
    list->setChecked(true);
    connect(list, &QAction::toggled, bar, &QWidget::setVisible);
}

void TSDIAppForm::RefreshObjectList()
{
    if (FObjectName) FObjectName->RefreshObjectList();
}

void TSDIAppForm::RefreshObjectListFrom(TInfoFurnitureTree *tree)
{
    // The information tree goes before the window's widgets: the list lets it go first.
    if (FObjectName) FObjectName->SetInfoTree(tree);
}
