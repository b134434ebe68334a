// The curve editor: sketches drawn over the axis views, their palette on the tool page
// tcSketcher, and their conversion into decor objects, panels and room floors.
#include "mainwindow/ui/SDIAppForm.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "controls/ui/MessageBox.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "mainwindow/ui/ToolPages.h"
#include "sketcher/ui/DecorDialog.h"
#include "sketcher/ui/PanelDialog.h"
#include "sketcher/ui/SketchCursors.h"
#include "sketcher/ui/ViewSketcher.h"
#include "startup/ui/StartupSequence.h"
#include "walls/WallServices.h"
#include "walls/ui/RoomsMode.h"
#include "walls/ui/DecorChooser.h"
#include "walls/ui/WallFrames.h"
#include "sketcher/ui/SketchEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char SketchPaintKey = 0;

// The catalogue's panel types, plates (with their thickness in millimetres) and edges; empty
// lists while no catalogue is open.
TPanelChoices PanelChoicesOfCatalogue()
{
    TPanelChoices c;
    const Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
    if (!db) return c;
    if (db->TablePanelTypes)
        for (const auto *row : db->TablePanelTypes->Rows) c.types << row->GetName();
    if (db->TablePlateMaterials)
        for (const auto *row : db->TablePlateMaterials->Rows) c.plates.push_back({row->GetName(), row->SizeZ * 1000});
    if (db->TableEdgeMaterials)
        for (const auto *row : db->TableEdgeMaterials->Rows) c.edges << row->GetName();
    return c;
}

// The catalogue's panel-material chooser inside "Создание панели".
TPanelMaterialChooser PanelMaterialChooser()
{
    auto *frame = new Catalogue::TFrameDBSelPanelMaterial;
    TPanelMaterialChooser c;
    c.Frame = frame;
    c.Load = [frame](const QString &plate, const QString &edge, bool isEdge) {
        Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
        frame->FPlateRow = db && db->TablePlateMaterials && !plate.isEmpty() ? db->TablePlateMaterials->FindByName(plate) : nullptr;
        frame->FEdgeRow = db && db->TableEdgeMaterials && !edge.isEmpty() ? db->TableEdgeMaterials->FindByName(edge) : nullptr;
        frame->cbIsEdge->setChecked(isEdge);
        frame->Refresh();
    };
    c.Read = [frame] {
        TPanelMaterialChooser::TChoice choice;
        if (frame->FPlateRow) {
            choice.plate = frame->FPlateRow->GetName();
            choice.thickness = frame->FPlateRow->SizeZ / 0.001;
        }
        if (frame->FEdgeRow) choice.edge = frame->FEdgeRow->GetName();
        choice.isEdge = frame->cbIsEdge->isChecked();
        return choice;
    };
    return c;
}

// The mouse mode of the curve editor: the views' mouse goes to the sketches only in it.
constexpr int SketchMouseMode = 1;

D3DVECTOR Minus(const D3DVECTOR &a) { return {-a.x, -a.y, -a.z}; }

// The pixel of a world point in a view (false when it cannot be projected).
bool ViewPixel(CCamera &camera, const RECT &r, const D3DVECTOR &p, double &x, double &y)
{
    D3DMATRIX m;
    MultiplyMatrix(m, camera.m_matView, camera.m_matProj);
    D3DVECTOR s;
    if (!ProjectToView(p, m, float(r.Width()), float(r.Height()), s))
        return false;
    x = s.x;
    y = s.y;
    return true;
}

// Where a view shows the world, measured by projecting the origin and a metre along each axis
// of the screen.
bool MeasureView(CMyD3DApp &app, int view, TSketchViewFrame &frame)
{
    CCamera *camera = app.GetViewCamera(uint32_t(view));
    if (!camera || view < 0 || view >= int(app.ViewCount))
        return false;
    const RECT r = app.Views[size_t(view)].Rect;
    D3DVECTOR d{camera->m_vEye.x - camera->m_vTarget.x, camera->m_vEye.y - camera->m_vTarget.y,
                camera->m_vEye.z - camera->m_vTarget.z};
    float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l < 1e-6f)
        l = 1;
    d = {d.x / l, d.y / l, d.z / l};
    frame.axisView = std::fabs(d.x) >= 0.99f || std::fabs(d.y) >= 0.99f || std::fabs(d.z) >= 0.99f;
    double ox = 0, oy = 0, rx = 0, ry = 0, dx = 0, dy = 0;
    const D3DVECTOR side = camera->m_vSide, up = camera->m_vUp;
    if (!ViewPixel(*camera, r, {0, 0, 0}, ox, oy) || !ViewPixel(*camera, r, side, rx, ry) ||
        !ViewPixel(*camera, r, up, dx, dy))
        return false;
    const double perMetre = std::hypot(rx - ox, ry - oy);
    if (!(perMetre > 1e-9))
        return false;
    frame.pixelsPerMm = perMetre / 1000.0;
    frame.originX = ox;
    frame.originY = oy;
    // The screen's right and down, whichever way the camera's own axes turn.
    frame.axes.right = rx >= ox ? side : Minus(side);
    frame.axes.down = dy >= oy ? up : Minus(up);
    frame.axes.toward = d;
    return true;
}
}

void TSDIAppForm::InstallSketcher(QToolBar *bar)
{
    auto *page = new QWidget(FToolPages);
    auto *layout = new QVBoxLayout(page);
    // The palette is taller than a small window: it scrolls.
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *palette = new TSketchPaletteWidget(scroll);
    scroll->setWidget(palette);
    scroll->setMinimumWidth(palette->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    layout->addWidget(scroll);
    FToolPages->AddPage(QStringLiteral("tcSketcher"), page);

    TViewSketcherHost host;
    host.ViewSize = [this](int view) {
        const RECT r = FD3DApp->Views[size_t(view)].Rect;
        return QSize(r.Width(), r.Height());
    };
    host.ViewFrame = [this](int view, TSketchViewFrame &frame) { return MeasureView(*FD3DApp, view, frame); };
    // Many changes of one mouse event render the view once.
    auto pending = std::make_shared<bool>(false);
    host.Repaint = [this, pending](int) {
        if (*pending)
            return;
        *pending = true;
        QTimer::singleShot(0, this, [this, pending] {
            *pending = false;
            if (FD3DApp)
                FD3DApp->Render();
        });
    };
    host.SetCursor = [this](int cursor) { FDrawPanel->setCursor(SketchCursorShape(cursor)); };
    host.AddObject = [this](const shkaf &object, const Furnit &item, TSketchObjectKind kind) {
        const bool decor = kind == TSketchObjectKind::Decor;
        TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(FFurnitureTree);
        // The new panel's analysis takes the plate and edge band chosen in the dialog.
        TNewNodeMaterials::TNames names;
        if (!decor) names = {FSketcher->NewPanelPlateName, FSketcher->NewPanelEdgeName};
        Furnit record = item;
        UndoRedo::BeginAdd(1, TranslateText(decor ? QStringLiteral("Создание декора") : QStringLiteral("Создание панели")));
        bool added = false;
        try {
            const TForcedNodeType forced(info, int32_t(kind));
            const TNewNodeMaterials materials(info, &TInfoFurnitureTree::SlotNames, std::move(names));
            InsertObject(FFurnitureTree, &object, &record, 0);
            added = true;
        } catch (...) {
            UndoRedo::EndAddWithHooks({}, {});
            throw;
        }
        CMyD3DApp *app = FD3DApp.get();
        const auto render = [app](UndoRedo::TCAUndoRedo *) { app->Render(); };
        UndoRedo::EndAddWithHooks(render, render);
        UpdateEditCommands();
        FD3DApp->Render();
        return added;
    };
    host.AddFloor = [this](const std::vector<TRIANG2::Point2> &contour) {
        if (!FRooms)
            return false;
        std::vector<FPOINT> plan;
        for (const TRIANG2::Point2 &p : contour)
            plan.push_back({p.x, p.y});
        CWallList &list = FRooms->List();
        list.BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Создание пола")));
        list.AddRoomFromSketch(plan);
        list.EndEditGroup();
        if (FRooms->Services().BuildFloors)
            FRooms->Services().BuildFloors();
        FRooms->Services().Refresh();
        UpdateEditCommands();
        FD3DApp->Render();
        return true;
    };
    host.ClosePage = [this] {
        if (FToolPages->IsToolTabActive(QStringLiteral("tcSketcher"))) FToolPages->ShowToolTab(QString());
    };
    FSketcher = std::make_unique<TSketcher>(palette, std::move(host));
    // The panel dialog offers what the catalogue holds when it is shown.
    if (TFMake3DPanel *dialog = FSketcher->PanelDialog()) {
        dialog->Choices = [] { return PanelChoicesOfCatalogue(); };
        dialog->SetMaterialChooser(PanelMaterialChooser());
    }
    WireDecorMaterials(FSketcher->DecorDialog());


    FD3DApp->AddCanvasPaintHandler(FSketcher.get(), &SketchPaintKey, [this](QPainter &p) {
        if (FSketcher)
            FSketcher->PaintSketch(FD3DApp->ActiveView, p);
    }, 1, FD3DApp->WholeViewWhile([this] { return FSketcher && FSketcher->PaintsSketch(FD3DApp->ActiveView); }));
    TViewInputTools &t = FInput.Tools;
    t.SketcherDown = [this](TToolEvent &e) {
        if (GetMouseMode() == SketchMouseMode) FSketcher->Press(FD3DApp->ActiveView, e.Button, e.Shift, e.X, e.Y);
    };
    t.SketcherMove = [this](TToolEvent &e) {
        if (GetMouseMode() == SketchMouseMode) FSketcher->Move(FD3DApp->ActiveView, e.Shift, e.X, e.Y);
    };
    t.SketcherUp = [this](TToolEvent &e) {
        if (GetMouseMode() != SketchMouseMode) return;
        FSketcher->Release(FD3DApp->ActiveView, e.Button, e.Shift, e.X, e.Y);
        // The rectangle's first click starts it, the second closes it: then it is the floor.
        if (FFloorSketchClicks != 0 && ++FFloorSketchClicks >= 3) EndFloorSketch(true);
    };
    // Leaving the page ends the tool at work and the sketch mode; the sketches stay.
    connect(FToolPages, &TToolPages::ToolTabChanged, this, [this](const QString &name) {
        if (name == QLatin1String("tcSketcher") || !FSketcher || !FSketcher->SketchMode()) return;
        if (QToolButton *objects = FSketcher->Palette()->Button(QStringLiteral("sbObjectMode")); objects && objects->isEnabled())
            objects->click();
        FSketcher->SetSketchMode(false);
    });

    bar->addAction(TranslateText(QStringLiteral("Редактор кривых")), this, &TSDIAppForm::AngleClick)
        ->setObjectName(QStringLiteral("mmaSketcher"));
}

void TSDIAppForm::AngleClick()
{
    // The work modes go up, so that "Режим работы с объектами" pressed again comes back from
    // the curve editor to the objects. The floor's rectangle returns to the rooms mode it came from.
    if (FFloorSketchClicks == 0) ReleaseWorkModes({"BtnObjects", "AnimationSB", "BtnRoom", "BtnRoomLight"});
    const int view = FD3DApp->ActiveView;
    TSketchViewFrame frame;
    if (!MeasureView(*FD3DApp, view, frame) || !frame.axisView) {
        ShowMessage(this, QMessageBox::Information, ApplicationTitle(),
                    TranslateText(QStringLiteral("Для вызова редактора кривых должен быть выделен двухмерный вид.\nВыберите, например, вид Сверху и попробуйте снова.")));
        return;
    }
    SetMouseMode(SketchMouseMode, 0);
    if (!FToolPages->IsToolTabActive(QStringLiteral("tcSketcher"))) {
        FSketcher->SetSketchMode(false);
        FToolPages->ShowToolTab(QStringLiteral("tcSketcher"));
        FSketcher->SetSketchMode(true);
    }
    FSketcher->Press(view, 0, 0, 0, 0);
    FD3DApp->Render();
}

bool TSDIAppForm::BtnMaterialsClick()
{
    const QString top = TranslateText(QStringLiteral("Сверху"));
    for (uint32_t view = 0; view < FD3DApp->ViewCount && view < 4; ++view)
        if (FD3DApp->GetViewName(view) == top) FD3DApp->SelectView(view);
    if (FD3DApp->ActiveView < 0 || FD3DApp->GetViewName(uint32_t(FD3DApp->ActiveView)) != top) return false;
    FFurnitureTree->DeselectAll();
    // A sketch left on the top view from before would be taken into the floor.
    FSketcher->RemoveSketch(FD3DApp->ActiveView);
    FFloorSketchClicks = 1;
    AngleClick();
    if (!FSketcher->GetActiveSketch()) {
        FFloorSketchClicks = 0;
        return false;
    }
    FSketcher->Palette()->hide();
    // The rectangle tool itself: its palette button starts tools by press and release only.
    constexpr int rectangleCommand = 14;
    FSketcher->Palette()->ApplyVariant(rectangleCommand, 0);
    return true;
}

void TSDIAppForm::EndFloorSketch(bool makeFloor)
{
    const bool drawing = FFloorSketchClicks != 0;
    FFloorSketchClicks = 0;
    if (FRooms) FRooms->CreateFrame()->CreateFloorBtn->setChecked(false);
    if (!drawing) return;
    // A rectangle too small for a room leaves the palette's message and no floor.
    if (!makeFloor || !FSketcher->MakeFloor()) {
        FSketcher->ClearSketches();
        FSketcher->SetSketchMode(false);
    }
    FSketcher->Palette()->show();
    if (FRooms && FRooms->RoomMode()) {
        FRooms->SetRoomMode(true);
        FToolPages->ShowToolTab(QStringLiteral("tcWallsCreate"));
    } else {
        SetMouseMode(MOUSE_MODE_NONE, 0);
    }
    FD3DApp->Render();
}


// The decor dialog's materials come from the catalogue's decor chooser, the one the covering
// frames use: it opens over the dialog (which blocks the rest of the window) and goes back to
// the window, hidden and answering nobody, when the dialog closes.
void TSDIAppForm::WireDecorMaterials(TMake3DParam *dialog)
{
    if (!dialog) return;
    dialog->MaterialPicture = [](const QString &name) {
        return RenderMaterialPicture(Catalogue::CatalogueDatabases(), name, QSize(32, 32));
    };
    dialog->ChooseMaterial = [dialog](const QString &current, std::function<void(const QString &)> picked) {
        TFormDBSelWallMaterial &chooser = TFormDBSelWallMaterial::Instance(dialog);
        if (chooser.parentWidget() != dialog) chooser.setParent(dialog, chooser.windowFlags());
        chooser.SetCallback(
            [picked](Catalogue::TDBRowWallMaterial *row) {
                // The object's materials are render materials: a decor gives its own.
                if (row) picked(row->Color.isEmpty() ? row->GetName() : row->Color);
            },
            dialog);
        chooser.SelectMaterial(current);
        chooser.show();
        chooser.raise();
    };
    dialog->CloseChooser = [this, dialog] {
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        if (!chooser || chooser->CallbackOwner() != dialog) return;
        chooser->SetCallback({}, nullptr);
        chooser->hide();
        chooser->setParent(this, chooser->windowFlags());
    };
}
