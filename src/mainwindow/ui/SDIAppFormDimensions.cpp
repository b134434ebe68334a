// The dimensions of the main views: the "Размеры" button and its page "tcLocalDraft", the
// views' mouse and keys into the dimension toolbar while the page is up, and the project's
// chunk "LOCDRFT." written and read by the toolbar's base.
#include "mainwindow/ui/SDIAppForm.h"

#include "dimensions/SizeAuto.h"
#include "dimensions/DimensionBase.h"
#include "controls/ui/MessageBox.h"
#include "dimensions/ui/FrameMechanic.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ToolPages.h"
#include "walls/ui/RoomsMode.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

namespace {
// The page's key in FToolPages. Showing the page, the active checks and the ToolTabChanged
// comparison all use it, so they agree only while they share this one constant.
const QString DimensionPage = QStringLiteral("tcLocalDraft");

}

// Wires the dimension toolbar once into the window. FToolPages and FDocument are used without a
// check and must already exist; the main toolbar may be absent. The lambdas hold the toolbar as a
// plain pointer, so it has to outlive every call to them.
void TSDIAppForm::InstallDimensions()
{
    using Dimensions::TFrameMechanic;
    auto *page = new QWidget(FToolPages);
    auto *layout = new QVBoxLayout(page);
    auto *frame = new TFrameMechanic(page);
    layout->addWidget(frame);
    FrameMechanic1 = frame;
    FToolPages->AddPage(DimensionPage, page);
    frame->Bind(FD3DApp.get());
    CFurnitureTree *tree = FFurnitureTree;
    frame->Baze()->SetBindTree(tree);
    frame->Baze()->SetTree(tree);

    auto *sizes = new QAction(TranslateText(QStringLiteral("Размеры")), this);
    sizes->setObjectName(QStringLiteral("BtnRoomSizes"));
    sizes->setToolTip(sizes->text());
    sizes->setCheckable(true);
    // Runs on the user's click only: setChecked does not emit triggered, so setting the button
    // here cannot re-enter it. Releasing the button just closes the page; ending the work and
    // resetting the mouse mode is left to the ToolTabChanged handler below.
    auto enter = [this, sizes](bool down) {
        sizes->setChecked(down);
        if (down) {
            if (FrameMechanic1) FrameMechanic1->Baze()->AnalyzeModel();
            FToolPages->ShowToolTab(DimensionPage);
            FToolPages->SetMouseMode(MOUSE_MODE_DIMENSIONS, 0);
        } else if (FToolPages->IsToolTabActive(DimensionPage)) {
            FToolPages->ShowToolTab(QString());
        }
    };
    connect(sizes, &QAction::triggered, this, enter);
    if (FMainToolBar) FMainToolBar->AddButton(sizes->objectName(), sizes, QStringLiteral("nk-sizes"));
    // The order menu reaches this button through its own "Нанесение размеров".

    // Leaving the page ends the creation or the editing at work; the items stay.
    auto previous = std::make_shared<QString>();
    // The signal carries only the new page's name, so the last one is kept in the shared string.
    // The mouse mode is reset only if it is still the dimensions mode; a tool that has already set
    // its own mode keeps it.
    connect(FToolPages, &TToolPages::ToolTabChanged, this, [this, frame, sizes, previous](const QString &name) {
        if (*previous == DimensionPage && name != DimensionPage) {
            frame->LeaveMode();
            if (GetMouseMode() == MOUSE_MODE_DIMENSIONS) FToolPages->SetMouseMode(MOUSE_MODE_NONE, 0);
            sizes->setChecked(false);
        }
        *previous = name;
    });

    TViewInputTools &t = FInput.Tools;
    // Asked at each event, so the handlers can stay installed and do nothing in other modes.
    const auto mine = [] { return GetMouseMode() == MOUSE_MODE_DIMENSIONS; };
    t.DimensionsDown = [this, frame, mine](TToolEvent &e) {
        if (!mine()) return;
        // The scene may have changed since the page came up: pick among what stands now.
        if (frame->Baze()->CreateStep == 0) frame->Baze()->AnalyzeModel();
        frame->MouseDown(e.Button, e.Shift, e.X, e.Y);
    };
    t.DimensionsMove = [frame, mine](TToolEvent &e) {
        if (mine()) frame->MouseMove(e.Shift, e.X, e.Y);
    };
    t.DimensionsUp = [frame, mine](TToolEvent &e) {
        if (mine()) frame->MouseUp(e.Button, e.Shift, e.X, e.Y);
    };
    connect(FDrawPanel, &C3DViewHost::ViewMouseDoubleClick, this, [this, frame, mine](int x, int y, int button) {
        if (!mine() || button != 0 || !FD3DApp || !FToolPages->IsToolTabActive(DimensionPage)) return;
        // The panel's coordinates become the active view's own: with a view whose left edge is
        // 640, a double click at x = 700 is passed on as 60.
        const RECT r = FD3DApp->Views[size_t(FD3DApp->ActiveView)].Rect;
        frame->DblClick(x - r.left, y - r.top);
    });

    // "Проставить размеры на помещение": the room's overall dimensions in the active view.
    auto *roomSizes = new QAction(TranslateText(QStringLiteral("Проставить размеры на помещение")), this);
    roomSizes->setObjectName(QStringLiteral("btnAutoSizeWall"));
    roomSizes->setToolTip(roomSizes->text());
    connect(roomSizes, &QAction::triggered, this, [this, frame] {
        if (!FD3DApp || !FRooms) return;
        ShowTip(QStringLiteral("create_auto_wallsize"));
        // The base's own instrument of overall sizes, when the base takes it; then the plain one.
        Dimensions::TSizeBaze *base = frame->Baze();
        // The instrument may be refused or be of another type; then no sizes are made, but the
        // views are still rendered.
        if (base->SelectInstrument(4)) {
            if (auto *overall = dynamic_cast<Dimensions::TIStateGabarite *>(base->Instrument())) {
                base->View = FD3DApp->ActiveView;
                overall->Holes.clear();
                // Borrowed from the rooms for the length of Run only, and reset afterwards so that
                // the instrument keeps no pointer to the list.
                overall->Walls = &FRooms->List();
                overall->Run(0, 15);
                overall->Walls = nullptr;
            }
            base->SelectInstrument(0);
        }
        FD3DApp->Render();
    });
    // The rooms bar, made later, takes it.
    addAction(roomSizes);

    // A dimension record of a version this program does not know is told before it is refused.
    const auto tell = [this](const QString &text) { ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text); };
    frame->Baze()->ShowMessage = tell;
    FDocument->Drafts.Baze().ShowMessage = tell;
    FDocument->SetOwner(Project::TAG_LOCDRFT,
                        {[frame](InfoFurniture::TMemoryCursor &c) { frame->Baze()->Write(c, 0); },
                         [frame, tree](InfoFurniture::TMemoryCursor &c, uint32_t, int16_t) {
                             // Items of the previous project go first, so the chunk replaces them
                             // instead of adding to them.
                             frame->ClearAll();
                             try {
                                 frame->Baze()->Read(c);
                             } catch (...) {
                                 // The tree is bound again on failure as on success, so the
                                 // toolbar stays usable; the exception still goes on to the
                                 // caller.
                                 frame->Baze()->SetBindTree(tree);
                                 frame->Baze()->SetTree(tree);
                                 throw;
                             }
                             frame->Baze()->SetBindTree(tree);
                             frame->Baze()->SetTree(tree);
                         }});
}

// True means the key is taken, whatever KeyDown made of it. DeleteMenuClick relies on this: while
// the page is up, Delete stops here and the selected scene objects stay.
bool TSDIAppForm::DimensionsKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!FrameMechanic1 || !FToolPages->IsToolTabActive(DimensionPage)) return false;
    const int key = Dimensions::TFrameMechanic::WindowsKey(qtKey);
    if (!key) return false;
    // Shift, Alt and Ctrl become bits 1, 2 and 4: Shift with Ctrl gives 5.
    const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
                      (modifiers & Qt::ControlModifier ? 4 : 0);
    FrameMechanic1->KeyDown(key, shift);
    return true;
}

bool TSDIAppForm::DimensionsTyped(QKeyEvent *event)
{
    // Ctrl combinations are passed over even during typing, so they remain available as commands.
    if (!FrameMechanic1 || !FrameMechanic1->Typing() || (event->modifiers() & Qt::ControlModifier)) return false;
    return FrameMechanic1->KeyEvent(*event);
}

// True means the page took the command, even if nothing was copied or pasted. CopyClick and
// PasteClick ask here first and then leave the scene clipboard alone.
bool TSDIAppForm::DimensionsClipboard(bool copy)
{
    if (!FrameMechanic1 || !FToolPages->IsToolTabActive(DimensionPage)) return false;
    if (copy)
        FrameMechanic1->Copy();
    else
        FrameMechanic1->Paste();
    return true;
}

// Call after InstallDimensions: without the toolbar the menu gets no item.
void TSDIAppForm::AddSizeOptionsCommand(QMenu *options)
{
    if (!FrameMechanic1) return;
    QAction *item = options->addAction(TranslateText(QStringLiteral("Настройка размеров...")));
    item->setObjectName(QStringLiteral("mmaSizeOptions"));
    connect(item, &QAction::triggered, FrameMechanic1, &Dimensions::TFrameMechanic::ShowSettings);
}
