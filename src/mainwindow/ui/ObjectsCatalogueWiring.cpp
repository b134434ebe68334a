// The objects catalogue browser in the main window: its dock, the catalogue button, the first
// move over a view that inserts the pending product, and Esc disarming it.
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/MainToolBar.h"

#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/ui/ViewHost.h"
#include "fittings/MasterFurniture.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "objects/Anchors.h"
#include "objects/LongItems.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ui/FormInsertVarLength.h"
#include "objects/ui/FormSelectAnchors.h"
#include "objects/ui/FormSelectVariant.h"
#include "objects/ui/ObjectsBrowser.h"
#include "objects/ui/ObjectsDBForm.h"
#include "regimes/CrownPlace.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningProducts.h"
#include "walls/WallScene.h"

#include <QPointer>
#include "walls/ui/RoomsMode.h"

#include <QDockWidget>
#include <QScopeGuard>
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
    FObjectsBrowser->SetScene(FD3DApp.get(), FFurnitureTree);
    FObjectsBrowser->SetDatabases(Objects::ObjectDatabases());
    // A product is placed by its box with the handles and legs it carries.
    FObjectsBrowser->InsertContext.MeasureFittings = &TMasterFurniture::WidenByFittings;
    FObjectsBrowser->ShowMessage = [this](const QString &text) {
        ::ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
    };
    FObjectsBrowser->EnsureObjectMode = [this] {
        // Windows, doors and openings go into walls, in the rooms mode.
        if (const auto *p = FObjectsBrowser->PendingProduct; p && OpeningKindOfCatalogueType(p->GetCatalogueType()) >= 0) return;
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
    // The dock hides while the window is destroyed: these handlers reach only the dock, the
    // browser and the button (their lifetimes end the connections), never the window itself.
    // On the icon bar at its place in the bar's order.
    if (FMainToolBar) FMainToolBar->AddButton(QStringLiteral("BtnRoomCatalogue"), BtnRoomCatalogue, QStringLiteral("nk-catalogue"));
    QAction *catalogueButton = BtnRoomCatalogue;
    QDockWidget *dock = FObjectsDock;
    auto *browser = FObjectsBrowser;
    // The views' host, not the window, gives the scene: it lets the scene go before the dock.
    const QPointer<C3DViewHost> views = FDrawPanel;
    connect(catalogueButton, &QAction::toggled, dock, [dock, browser, views](bool down) {
        if (down) browser->RestoreBookmark(QStringLiteral("Серии"));
        // The dock's layout and the views' render at their new size within the click: the
        // views then show no picture of the old size stretched first.
        const TRenderOnce once(dock->isVisible() != down && views ? views->Application() : nullptr);
        dock->setVisible(down);
    });
    FObjectsBrowser->OnClose = [catalogueButton] { catalogueButton->setChecked(false); };
    connect(dock, &QDockWidget::visibilityChanged, catalogueButton, [dock, catalogueButton](bool visible) {
        if (!visible && !dock->isVisible()) catalogueButton->setChecked(false);
    });

    // The execution variants of the selected objects, picked from their price grid.
    FormSelectVariant = new Objects::TFormSelectVariant(this);
    FormSelectVariant->SetDatabases(Objects::ObjectDatabases());
    FormSelectVariant->SelectedObjects = [this] {
        return std::vector<CFurnitureNode *>(FFurnitureTree->Selection().begin(), FFurnitureTree->Selection().end());
    };
    FormSelectVariant->RequestRender = [this] { FD3DApp->Render(); };
    // A chosen variant renames the product's materials by role and shows the sub-objects of its
    // type, through the product's information node.
    Objects::SetApplyColourVariant([](CFurnitureNode *node, const QString &key, const QStringList &typeNames, const QString &group) {
        if (TInfoFurnitureNode *info = GetInfoNode(node))
            info->ApplyColourVariant(key, float(node->GetAbout()->m_Product.price), typeNames, group);
    });
    if (FrameInfoTree1)
        FrameInfoTree1->ApplyVariantToObject = [this](CFurnitureNode *object, const QString &key) {
            FormSelectVariant->SetSelectMode(true);
            FormSelectVariant->FNode = object;
            FormSelectVariant->LoadForObject(object, FFurnitureTree, key);
            UndoRedo::BeginAdd(12, TranslateText(QStringLiteral("Смена варианта исполнения")));
            const auto close = qScopeGuard([this] {
                UndoRedo::EndAdd(nullptr);
                FormSelectVariant->FNode = nullptr;
            });
            Objects::ApplyVariantKey(FormSelectVariant->Context, object, key, FormSelectVariant->SelectedGroup());
        };
    QAction *variants = bar->addAction(TranslateText(QStringLiteral("Варианты исполнения")));
    variants->setObjectName(QStringLiteral("BtnVariants"));
    connect(variants, &QAction::triggered, this, [this] {
        const auto &selection = FFurnitureTree->Selection();
        if (selection.empty()) return;
        CFurnitureNode *node = selection.front();
        FormSelectVariant->SetSelectMode(true);
        FormSelectVariant->FNode = nullptr;
        FormSelectVariant->LoadForObject(node, FFurnitureTree, node->GetAbout()->m_Product.colour);
        FormSelectVariant->show();
    });

    // "&Объекты": the catalogue editor, also opened on a product from the browser.
    QAction *editor = bar->addAction(TranslateText(QStringLiteral("&Объекты")));
    editor->setObjectName(QStringLiteral("mmaObjects"));
    const auto openEditor = [this](Objects::TDBRowObjectProduct *product) {
        auto *form = findChild<Objects::TObjectsDBForm *>();
        if (!form) {
            form = new Objects::TObjectsDBForm(this);
            form->SetDatabases(Objects::ObjectDatabases());
            // An upload to the online catalogue shows in the document's progress window.
            form->FrameABaseTree1->Progress = FInfoTreeProgress.get();
            form->GlobalLightOn = [this] { return Command("mmaGlobalLight")->isChecked(); };
            form->ToggleGlobalLight = [this] { mmaGlobalLightClick(); };
            CFurnitureTree *tree = FFurnitureTree;
            form->FindTexture = [tree](const QString &name) {
                const QString path = tree->FindSceneTexture(name);
                return path == QStringLiteral("-1") ? QString() : path;
            };
        }
        if (product) form->FrameABaseTree1->SelectRow(product);
        form->show();
    };
    connect(editor, &QAction::triggered, this, [openEditor] { openEditor(nullptr); });
    FObjectsBrowser->OpenEditor = openEditor;

    // "Привязки": anchor rows taught from the arrangement in the room.
    QAction *anchorEditor = bar->addAction(TranslateText(QStringLiteral("Привязки")));
    anchorEditor->setObjectName(QStringLiteral("mmaAnchors"));
    connect(anchorEditor, &QAction::triggered, this, [this] {
        auto *form = findChild<Objects::TFormSelectAnchors *>();
        if (!form) {
            form = new Objects::TFormSelectAnchors(this);
            form->SetDatabases(Objects::ObjectDatabases());
            form->SetTree(FFurnitureTree);
            form->IsOpeningModel = [this](CFurnitureNode *node) {
                return FRooms && ::IsOpeningModel(FRooms->List(), *FFurnitureTree, node);
            };
        }
        form->show();
    });

    // The first move over a view after a product was pressed puts it into the room.
    FInput.Tools.CatalogueMoveFirst = [this](TToolEvent &e) { return FObjectsBrowser->InsertPending(e.Shift); };
    FInput.Host.CataloguePending = [this] { return FObjectsBrowser->PendingProduct != nullptr; };
    WireAnchors();
    WireFittings();
    WireLongItems();
    WireOpeningCatalogue();

    // Cornice products are laid along the tops of the furniture the user picks: the cornice
    // tool takes their insertion over and inserts the profile itself when it places.
    TCrownPlace *crown = &CrownPlace();
    FObjectsBrowser->OnBeforeInsert.Connect(
        new Events::TPEvent<CFurnitureTree *, Objects::TDBRowObjectProduct *&, Objects::TDBRowObjectCatalogue *>::TPrEventFunctor(
            crown, 1,
            [this, crown](CFurnitureTree *tree, Objects::TDBRowObjectProduct *&product, Objects::TDBRowObjectCatalogue *) {
                if (!product) return false;
                Objects::TDBRowObjectProduct *row = product;
                const bool taken = crown->OnInsertProduct(tree, row->Article, [this, row](CFurnitureTree *t) {
                    return Objects::InsertToScene(*row, t, 0, FObjectsBrowser->InsertContext);
                });
                if (taken) product = nullptr;
                return taken;
            }));
    FObjectsBrowser->OnProductSelect.Connect(new Events::TPEvent<Objects::TDBRowObjectProduct *>::TPrEventFunctor(
        crown, 1, [crown](Objects::TDBRowObjectProduct *) {
            crown->OnProductSelected();
            return false;
        }));
    FInput.Host.CrownPlaceActive = [crown] { return crown->IsActive(); };
    FInput.Tools.CrownPlaceDown = [crown](TToolEvent &e) { crown->MouseDown(e.Button, e.X, e.Y); };
    FInput.Tools.CrownPlaceMove = [this, crown](TToolEvent &e) {
        if (FFurnitureTree->Controller()) FFurnitureTree->Controller()->Select(nullptr);
        crown->MouseMove(e.Shift & SS_SHIFT ? 1 : 0, e.X, e.Y);
    };
}

// Sinks and hobs (folders of types 5 and 6) go into a slot of a base picked with the mouse;
// anchored objects follow their base through every move, turn and scale step.
void TSDIAppForm::WireAnchors()
{
    FAnchors = &FDocument->ConnectAnchors();
    Objects::TAnchorsInfo *anchors = FAnchors;
    FObjectsBrowser->InsertContext.Anchors = anchors;
    FObjectsBrowser->OnBeforeInsert.Connect(
        new Events::TPEvent<CFurnitureTree *, Objects::TDBRowObjectProduct *&, Objects::TDBRowObjectCatalogue *>::TPrEventFunctor(
            anchors, 1,
            [anchors](CFurnitureTree *tree, Objects::TDBRowObjectProduct *&product, Objects::TDBRowObjectCatalogue *folder) {
                Objects::TObjectDatabases *db = Objects::ObjectDatabases();
                if (tree != anchors->Tree() || !folder || !db || !product) return false;
                const int type = folder->GetCatalogueType();
                if (type != 5 && type != 6) return false;
                anchors->Arm(product, db->DBTableAnchors);
                product = nullptr;
                return true;
            }));
    FObjectsBrowser->OnProductSelect.Connect(new Events::TPEvent<Objects::TDBRowObjectProduct *>::TPrEventFunctor(
        anchors, 1, [anchors](Objects::TDBRowObjectProduct *) {
            anchors->Disarm();
            return false;
        }));
    FInput.Tools.AnchorPick = [this](TToolEvent &e) {
        return FAnchors && FAnchors->PickAnchorSlot(FD3DApp.get(), e.X, e.Y, FObjectsBrowser->InsertContext);
    };
    FInput.Tools.AnchorsMove = [this](TToolEvent &e) {
        if (!FAnchors) return;
        FAnchors->TrackMouse(FD3DApp.get(), e.X, e.Y);
        if (!FAnchors->Armed()) return;
        const bool had = FAnchors->Hovered() != nullptr;
        if (FAnchors->HoverAnchorSlot(FD3DApp.get(), e.X, e.Y) || had) FD3DApp->Render();
    };
    // A dragged anchored object released over another slot of its base moves there.
    FInput.Tools.AnchorsUp = [this](TToolEvent &e) {
        if (!FAnchors) return;
        // Paint-box coordinates: the slots are looked up in panel ones.
        RECT r{};
        if (FInput.Host.ViewRect && FInput.Host.ActiveView) r = FInput.Host.ViewRect(FInput.Host.ActiveView());
        FAnchors->SetAnchorRows(Objects::ObjectDatabases() ? Objects::ObjectDatabases()->DBTableAnchors : nullptr);
        FAnchors->ReleaseAnchorSlot(FD3DApp.get(), e.X + r.left, e.Y + r.top);
    };
    FAnchors->SetAnchorRows(Objects::ObjectDatabases() ? Objects::ObjectDatabases()->DBTableAnchors : nullptr);
    // The slot under the cursor, outlined in blue.
    CMyD3DApp *app = FD3DApp.get();
    app->AddCanvasPaintHandler(anchors, reinterpret_cast<const void *>(&Objects::RayCrossesBox),
                               [this, app](QPainter &canvas) {
                                   if (const auto *hover = FAnchors ? FAnchors->Hovered() : nullptr)
                                       PaintBox3D(canvas, hover->BoxMin, hover->BoxMax, &hover->Frame, 0, *app, QColor(0, 0, 255));
                               },
                               1, app->WholeViewWhile([this] { return FAnchors && FAnchors->Hovered(); }));
}

void TSDIAppForm::DisarmObjectsCatalogue()
{
    if (FObjectsBrowser) FObjectsBrowser->PendingProduct = nullptr;
    if (FAnchors) FAnchors->Disarm();
    if (FLongItems) FLongItems->Disarm();
    CrownPlace().Cancel();
}

// Worktops, plinths and wall panels (folders of type 4) run between two ends picked in a view:
// wall edges or placed objects, outlined in red under the cursor, the first end in green.
void TSDIAppForm::WireLongItems()
{
    FLongItems = std::make_unique<Objects::TLongItemPicker>(FFurnitureTree);
    Objects::TLongItemPicker *picker = FLongItems.get();
    FormInsertVarLength = new Objects::TFormInsertVarLength(this);
    FormInsertVarLength->SetDatabases(Objects::ObjectDatabases());
    FormInsertVarLength->Anchors = FAnchors;
    FormInsertVarLength->Context = &FObjectsBrowser->InsertContext;
    FormInsertVarLength->RequestRender = [this] { FD3DApp->Render(); };
    picker->IsWallMesh = [this](_COMPLEXMESH *mesh) {
        return FRooms && IsWallMesh(FRooms->List(), FFurnitureTree, mesh);
    };
    picker->ShowMessage = [this](const QString &text) {
        ::ShowMessage(this, QMessageBox::Information, TranslateText(QStringLiteral("Предупреждение")), text);
    };
    picker->BaseOf = [this](CFurnitureNode *node) -> CFurnitureNode * {
        const int32_t base = FAnchors && node ? FAnchors->GetAnchorOf(node->GetKey()) : 0;
        return base ? FFurnitureTree->FindNodeByKey(base) : nullptr;
    };
    Objects::TFormInsertVarLength *form = FormInsertVarLength;
    picker->OnRun = [form](Objects::TDBRowObjectProduct *product, const Objects::TRun &run) { form->ShowForRun(product, run); };
    FObjectsBrowser->OnBeforeInsert.Connect(
        new Events::TPEvent<CFurnitureTree *, Objects::TDBRowObjectProduct *&, Objects::TDBRowObjectCatalogue *>::TPrEventFunctor(
            picker, 1,
            [picker](CFurnitureTree *tree, Objects::TDBRowObjectProduct *&product, Objects::TDBRowObjectCatalogue *folder) {
                return picker->OnBeforeInsertProduct(tree, product, folder);
            }));
    FObjectsBrowser->OnProductSelect.Connect(new Events::TPEvent<Objects::TDBRowObjectProduct *>::TPrEventFunctor(
        picker, 1, [picker](Objects::TDBRowObjectProduct *) {
            picker->Disarm();
            return false;
        }));
    FInput.Host.InsertVarLengthState = [this] { return FLongItems ? FLongItems->State() : 0; };
    FInput.Tools.InsertVarLengthDown = [this](TToolEvent &e) {
        return FLongItems && FLongItems->MouseDown(FD3DApp.get(), e.X, e.Y);
    };
    FInput.Tools.InsertVarLengthMove = [this](TToolEvent &e) {
        if (FLongItems) FLongItems->MouseMove(FD3DApp.get(), e.X, e.Y);
    };
    CMyD3DApp *app = FD3DApp.get();
    const auto paintEnd = [app](QPainter &canvas, const Objects::TRunEnd &end, const QColor &colour) {
        canvas.setPen(QPen(colour, 2));
        if (end.OnWall) PaintLine3D(canvas, *app, end.P[0], end.P[1], colour);
        else PaintBox3D(canvas, end.P[0], end.P[1], &end.Matrix, 0, *app, colour);
    };
    app->AddCanvasPaintHandler(picker, reinterpret_cast<const void *>(&Objects::ComputeRun),
                               [this, paintEnd](QPainter &canvas) {
                                   if (!FLongItems) return;
                                   if (const Objects::TRunEnd *hover = FLongItems->Hovered()) paintEnd(canvas, *hover, QColor(255, 0, 0));
                                   if (const Objects::TRunEnd *first = FLongItems->FirstEnd()) paintEnd(canvas, *first, QColor(0, 0x80, 0));
                               },
                               1, app->WholeViewWhile([this] { return FLongItems && (FLongItems->Hovered() || FLongItems->FirstEnd()); }));
}
