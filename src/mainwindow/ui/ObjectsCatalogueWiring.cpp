// The objects catalogue browser in the main window: its dock, the catalogue button, the first
// move over a view that inserts the pending product, and Esc disarming it.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "objects/ObjectDatabases.h"
#include "objects/ui/FormSelectVariant.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QToolBar>

void TSDIAppForm::WireObjectsCatalogue()
{
    using Objects::TFrameObjectsFolderTree;
    FObjectsDock = new QDockWidget(TranslateText(QStringLiteral("Каталог объектов")), this);
    FObjectsDock->setObjectName(QStringLiteral("ObjectsCatalogueDock"));
    FObjectsBrowser = new TFrameObjectsFolderTree(FObjectsDock);
    FObjectsDock->setWidget(FObjectsBrowser);
    addDockWidget(Qt::BottomDockWidgetArea, FObjectsDock);
    FObjectsDock->hide();
    FObjectsBrowser->SetScene(FD3DApp.get(), FFurnitureTree.get());
    FObjectsBrowser->SetDatabases(Objects::ObjectDatabases());
    FObjectsBrowser->ShowMessage = [this](const QString &text) {
        QMessageBox::warning(this, TranslateText(QStringLiteral("Ошибка")), text);
    };
    FObjectsBrowser->EnsureObjectMode = [this] {
        if (!Command("BtnObjects")->isChecked()) {
            Command("BtnObjects")->setChecked(true);
            BtnObjectsClick();
        }
    };

    QToolBar *bar = addToolBar(TranslateText(QStringLiteral("Каталог объектов")));
    bar->setObjectName(QStringLiteral("ObjectsCatalogueBar"));
    BtnRoomCatalogue = bar->addAction(TranslateText(QStringLiteral("Каталог объектов")));
    BtnRoomCatalogue->setObjectName(QStringLiteral("BtnRoomCatalogue"));
    BtnRoomCatalogue->setCheckable(true);
    connect(BtnRoomCatalogue, &QAction::toggled, this, [this](bool down) {
        if (down) FObjectsBrowser->RestoreBookmark(QStringLiteral("Серии"));
        FObjectsDock->setVisible(down);
    });
    FObjectsBrowser->OnClose = [this] { BtnRoomCatalogue->setChecked(false); };
    connect(FObjectsDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible && !FObjectsDock->isVisible()) BtnRoomCatalogue->setChecked(false);
    });

    // The execution variants of the selected objects, picked from their price grid.
    FormSelectVariant = new Objects::TFormSelectVariant(this);
    FormSelectVariant->SetDatabases(Objects::ObjectDatabases());
    FormSelectVariant->SelectedObjects = [this] {
        return std::vector<CFurnitureNode *>(FFurnitureTree->Selection().begin(), FFurnitureTree->Selection().end());
    };
    FormSelectVariant->RequestRender = [this] { FD3DApp->Render(); };
    QAction *variants = bar->addAction(TranslateText(QStringLiteral("Варианты исполнения")));
    variants->setObjectName(QStringLiteral("BtnVariants"));
    connect(variants, &QAction::triggered, this, [this] {
        const auto &selection = FFurnitureTree->Selection();
        if (selection.empty()) return;
        CFurnitureNode *node = selection.front();
        FormSelectVariant->SetSelectMode(true);
        FormSelectVariant->FNode = nullptr;
        FormSelectVariant->LoadForObject(node, FFurnitureTree.get(), node->GetAbout()->m_Product.colour);
        FormSelectVariant->show();
    });

    // The first move over a view after a product was pressed puts it into the room.
    FInput.Tools.CatalogueMoveFirst = [this](TToolEvent &e) { return FObjectsBrowser->InsertPending(e.Shift); };
}

void TSDIAppForm::DisarmObjectsCatalogue()
{
    if (FObjectsBrowser) FObjectsBrowser->PendingProduct = nullptr;
}
