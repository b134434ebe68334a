// The draft window's smaller commands: "Выравнивание", the render-mode and cancel buttons, the
// window's copies of the toolbar's snaps and of the pane menu, the camera tools' release, the
// zoom frame, the numbers of the exploded view's panels, a handed-in model.
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/ui/DraftButtons.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/ui/FrameMechanic.h"
#include "drafts/DraftViews.h"
#include "drafts/PaneLayout.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>

namespace Drafts {

namespace DraftCommands {

// The toolbar's snap menu: item, caption, bit, shown at start, checkable. Bit 0 is no switch.
struct TSnapItem {
    // A null Name makes the entry a separator. Otherwise it becomes the action's object name,
    // which the trigger handler compares to pick out the two commands that have no bit to switch.
    const char *Name, *Caption;
    // One bit of SnapFlags. An item with 0 is left out of the switches refreshed when the menu
    // opens; 1 is the bit that forbids every snap.
    uint16_t Bit;
    // A hidden item is still created and still follows its bit, so its snap can be set by
    // "mnuSnapAll" though the user never sees a switch for it.
    bool Visible, Checkable;
};
// The order here is the order in the menu. Bit 8 of AllSnaps has no item, so within this menu only
// "mnuSnapAll" can set it.
const TSnapItem SnapItems[] = {
    {"mnuSnapAll", "Проставить все привязки", 0, true, false}, {nullptr, nullptr, 0, true, false},
    {"mnuSnapObjectPoint", "К точке объекта", 2, true, true},           {"mnuSnapPerpendicular", "Перпендикулярность", 4, false, true},
    {"mnuSnapAxisParallel", "Параллельность осям координат", 16, false, true}, {"mnuSnapSegmentPoints", "К точкам отрезка", 64, true, true},
    {"mnuSnapObjectCenter", "Центр объекта", 128, false, true},          {"mnuSnapSegmentMiddle", "Середина отрезка", 32, true, true},
    {"mnuSnapObjectBounds", "Габариты объекта", 512, false, true},       {"mnuSnapCrossing", "Пересечение", 256, true, true},
    {"mnuSnapAlign", "Выравнивание", 2048, true, true},           {"mnuSnapFittingHoles", "Отверстия фурнитуры", 1024, false, true},
    {nullptr, nullptr, 0, true, false},                  {"mnuSnapNone", "Запретить все привязи", 1, true, true},
    {"mnuCancel", "Отмена", 0, true, false},
};
// "Проставить все привязки" sets these and leaves "Запретить все привязи" and the fittings' holes.
constexpr uint16_t AllSnaps = 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256 | 512 | 2048;

}

// FrameMechanic1 must exist with its buttons before this runs: they are looked up by name and
// connected once, here.
void TDraftWindowDlg::BuildCommandButtons(QHBoxLayout *bar)
{
    auto *cancel = DraftToolButton(this, "CanselOp", "Отмена", "✕");
    connect(cancel, &QToolButton::clicked, this, &TDraftWindowDlg::CanselOpClick);
    bar->addWidget(cancel);
    auto *clearAll = DraftToolButton(this, "btnClearAll", "Очистить все", "⌫");
    connect(clearAll, &QToolButton::clicked, this, [this] {
        FrameMechanic1->ClearAll();
        Render();
    });
    bar->addWidget(clearAll);
    // The row order must match the mode array in FollowRenderButtons, which pairs RenderButtons[i]
    // with the modes 5, 3, 4 by index.
    const struct {
        const char *Name, *Hint, *Text;
        int Mode;
    } modes[] = {{"btnRenderWireframe", "Каркас", "▦", 5}, {"btnRenderHiddenRemoved", "Удаление невидимых линий", "▢", 3},
                 {"btnRenderHiddenDashed", "Пунктирные невидимые линии", "⬚", 4}};
    for (size_t i = 0; i < 3; ++i) {
        RenderButtons[i] = DraftToolButton(this, modes[i].Name, modes[i].Hint, modes[i].Text);
        RenderButtons[i]->setCheckable(true);
        // Copied for the lambda, which runs long after the local table is gone.
        const int mode = modes[i].Mode;
        // A click on a checkable button flips it by itself, so pressing the one already down would
        // let it up. FollowRenderButtons then sets all three from the pane's real mode.
        connect(RenderButtons[i], &QToolButton::clicked, this, [this, mode] {
            SetRenderMode(mode);
            FollowRenderButtons();
        });
        bar->addWidget(RenderButtons[i]);
    }
    // The dimension commands put the camera tools up first; the toolbar's own handler follows
    // on the click.
    const struct {
        const char *Name;
        void (TDraftWindowDlg::*Press)();
    } dimensionCommands[] = {{"AddLinRazmer", &TDraftWindowDlg::FrameMechanic1AddLinRazmerClick},
                             {"AddNote", &TDraftWindowDlg::FrameMechanic1AddNoteClick},
                             {"RedaktRazmer", &TDraftWindowDlg::FrameMechanic1RedaktRazmerClick},
                             {"AddText", &TDraftWindowDlg::FrameMechanic1AddTextClick},
                             {"AddAngleSize", &TDraftWindowDlg::ReleaseCameraButtons},
                             {"AddRadialSize", &TDraftWindowDlg::ReleaseCameraButtons},
                             {"AddShadingSize", &TDraftWindowDlg::ReleaseCameraButtons}};
    // The slots hang on pressed, which Qt emits on the mouse press, before clicked on the release.
    // A name the toolbar has no button for is skipped.
    for (const auto &command : dimensionCommands)
        if (QToolButton *b = FrameMechanic1->Button(QString::fromLatin1(command.Name)))
            connect(b, &QToolButton::pressed, this, command.Press);
    // The fittings of the object's chain drawn with it, or not.
    btnIsFurniture = DraftToolButton(this, "btnIsFurniture", "Загружать фурнитуру", "⚙+");
    // Its checked state is the setting itself; the click handler only chooses the current entry
    // again.
    btnIsFurniture->setCheckable(true);
    connect(btnIsFurniture, &QToolButton::clicked, this, &TDraftWindowDlg::btnIsFurnitureClick);
    bar->addWidget(btnIsFurniture);
    auto *align = DraftToolButton(this, "btnAlignPanes", "Выравнивание", "⇔");
    connect(align, &QToolButton::clicked, this, [this] { AlignPanes(); });
    bar->addWidget(align);
}

// ViewMenu must already hold its items, because their copies are made here once and later
// additions would not appear.
void TDraftWindowDlg::BuildCommandMenus(QMenuBar *bar, QMenu *file)
{
    auto *print = new QAction(TranslateText(QStringLiteral("Печать")), file);
    print->setObjectName(QStringLiteral("Print1"));
    // Goes in front of the file menu's second action. With fewer than two, value(1) is null and
    // insertAction appends instead.
    file->insertAction(file->actions().value(1), print);
    connect(print, &QAction::triggered, this, [this] { PrintButtonClick(); });

    // The toolbar's snaps: each item shows and switches the draft dimensions' own.
    SnapMenu = bar->addMenu(TranslateText(QStringLiteral("Привязки")));
    SnapMenu->menuAction()->setObjectName(QStringLiteral("mnuSnaps"));
    // Pairs of action and bit for the refresh at each opening. The lambda keeps its own copy of
    // the list; the actions belong to SnapMenu and live as long as it does.
    std::vector<std::pair<QAction *, uint16_t>> switches;
    for (const DraftCommands::TSnapItem &item : DraftCommands::SnapItems) {
        if (!item.Name) {
            SnapMenu->addSeparator();
            continue;
        }
        QAction *a = SnapMenu->addAction(TranslateText(QString::fromUtf8(item.Caption)));
        a->setObjectName(QString::fromLatin1(item.Name));
        a->setVisible(item.Visible);
        a->setCheckable(item.Checkable);
        const uint16_t bit = item.Bit;
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, bit, name] {
            // SnapFlags is the only state; the action's own check mark is not read. "mnuSnapAll"
            // adds bits and clears none: 1024 becomes 1024 | 3070 = 4094. An ordinary item flips
            // its bit: 66 with bit 64 becomes 2, and a second click restores 66.
            Dimensions::TSizeBaze &base = FSizeBaze;
            if (name == QLatin1String("mnuSnapAll"))
                base.SnapFlags |= DraftCommands::AllSnaps;
            else if (name == QLatin1String("mnuCancel"))
                base.Cancel();
            else
                base.SnapFlags ^= bit;
            FrameMechanic1->Refresh();
        });
        if (bit) switches.push_back({a, bit});
    }
    // Each opening shows the switches as they are; with every snap forbidden the rest are off.
    connect(SnapMenu, &QMenu::aboutToShow, this, [this, switches] {
        const uint16_t flags = FSizeBaze.SnapFlags;
        for (const auto &[a, bit] : switches) {
            // setChecked does not emit triggered, so showing the state cannot flip the flags. With
            // flags 65 (1 + 64) "mnuSnapSegmentPoints" is checked but disabled.
            a->setChecked((flags & bit) != 0);
            // The item of bit 1 stays enabled, or the ban could not be lifted from this menu.
            if (bit != 1) a->setEnabled(!(flags & 1));
        }
    });

    // Copies of the pane menu's seven views and three modes, acting on the active pane.
    ActiveViewMenu = bar->addMenu(TranslateText(QStringLiteral("Вид в активном окне")));
    ActiveModeMenu = bar->addMenu(TranslateText(QStringLiteral("Режим активного окна")));
    const QList<QAction *> items = ViewMenu->actions();
    // Positions count in the pane menu: 0 to 6 are the views, 7 is passed over, 8 to 10 are the
    // modes. Reordering that menu means changing these numbers.
    for (int i = 0; i < items.size() && i <= 10; ++i) {
        if (i == 7) continue;
        QMenu *into = i < 7 ? ActiveViewMenu : ActiveModeMenu;
        QAction *source = items[i];
        QAction *copy = into->addAction(source->text());
        copy->setCheckable(source->isCheckable());
        // The copy triggers the original action, so both menus run the same handler.
        connect(copy, &QAction::triggered, source, &QAction::trigger);
    }
    // The window has no help of its own beside "Справка".
    bar->addMenu(TranslateText(QStringLiteral("Помощь")))->menuAction()->setVisible(false);
}

// Switches the tools in three places: the toolbar's buttons, the window's actions and the button
// for automatic sizes. Each is found by object name, and one that is not found is skipped, so a
// renamed control silently stops following.
void TDraftWindowDlg::EnableDimensionTools(bool on)
{
    for (const char *name : {"AddText", "AddNote", "AddShadingSize", "AddLine", "RedaktRazmer", "AddLinRazmer", "AddRadialSize",
                             "AddAngleSize"})
        if (QToolButton *b = FrameMechanic1->Button(QString::fromLatin1(name))) b->setEnabled(on);
    for (const char *name : {"AutoSize", "AutoRadial"})
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name))) a->setEnabled(on);
    if (QToolButton *b = findChild<QToolButton *>(QStringLiteral("AutoSizeButton"))) b->setEnabled(on);
}

// Puts the window in the state without a camera tool, whatever was active. It is safe to call when
// no button is down.
void TDraftWindowDlg::ReleaseCameraButtons()
{
    for (QToolButton *b : FCameraButtons) {
        // Blocked so that letting a button up does not run its handler; the tool is cleared
        // directly below instead.
        const QSignalBlocker quiet(b);
        b->setChecked(false);
    }
    FCameraTool = 0;
    // A zoom frame in progress is dropped too, so it is no longer drawn.
    FFraming = false;
}

// Brings the three buttons in line with the current pane. A mode other than 5, 3 or 4 leaves them
// all up, and setChecked does not emit clicked, so no mode is set in return.
void TDraftWindowDlg::FollowRenderButtons()
{
    if (!FApp) return;
    const int mode = FApp->GetViewRenderMode(uint32_t(CurrentView()));
    const int modes[] = {5, 3, 4};
    for (size_t i = 0; i < 3; ++i)
        if (RenderButtons[i]) RenderButtons[i]->setChecked(mode == modes[i]);
}

void TDraftWindowDlg::AlignPanes()
{
    // Fitting comes first, so that the cameras stored into the document are the aligned ones.
    if (!FitPanesToOneScale()) return;
    StoreCurrentDocument();
    if (!FUpdateLock) Render();
}

// Works in two passes, since the common scale is known only after every fitted pane has been
// measured. Returns false, with no camera touched, when there is nothing drawn. The new cameras
// are not stored here; that is the caller's choice.
bool TDraftWindowDlg::FitPanesToOneScale()
{
    if (!FApp || !FDraftTree || !FDraftTree->GetFirst()) return false;
    const TPaneLayout layout = LayoutPanes(FLayoutType, FMaximizedView, DrawPanel->width(), DrawPanel->height(), !FPrinting);
    std::array<double, 4> scales{};
    uint8_t perspective = 0;
    for (int v = 0; v < 4; ++v) {
        // Bit v stands for pane v: a mask of 5 fits panes 0 and 2. The scale of a skipped pane
        // stays 0.
        if (!(layout.FitViews & (1u << v))) continue;
        // Fitted to the drawing with a margin, then its scale noted.
        ForViewCamera(v, [&](CCamera &c) {
            // The fit must come before the two margin zooms, and the scale is read after them so
            // that it includes the margin. The factors multiply to 0.87 * 0.9 = 0.783.
            FApp->ZoomToExtents(0);
            c.Zoom(0.87f);
            c.Zoom(0.9f);
            scales[size_t(v)] = FApp->GetScreenScale(nullptr);
            // Panes whose projection is not 1 are marked for CommonScaleZooms by the same bits.
            if (c.m_iProjection != 1) perspective |= uint8_t(1u << v);
        });
    }
    const std::array<double, 4> zooms = CommonScaleZooms(scales, layout.FitViews, perspective);
    for (int v = 0; v < 4; ++v)
        if (zooms[size_t(v)] != 1) ForViewCamera(v, [&](CCamera &c) { c.Zoom(float(zooms[size_t(v)])); });
    return true;
}

// Draws only in the pane where the frame was begun, and only while the frame tool is dragging.
void TDraftWindowDlg::DrawZoomFrame(QPainter &painter)
{
    if (!FFraming || FCameraTool != 3 || !FApp || FApp->ActiveView != CurrentView()) return;
    const RECT r = FApp->ActiveRect();
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The corners are kept in panel pixels and the painter works in pane pixels: 500 in a pane
    // whose left is 400 is drawn at 100. Normalized because the drag may go up or to the left.
    painter.drawRect(QRect(QPoint(FDragX - r.left, FDragY - r.top), QPoint(FFrameX - r.left, FFrameY - r.top)).normalized());
    painter.restore();
}

void TDraftWindowDlg::PaintPanelNumbers(QPainter &painter)
{
    const TViewPanel *d = Current();
    if (!FExplodedEntry || !FApp || !FSourceTree || !FDraftTree || !d || !d->FNode) return;
    // Panels numbered in the source's order, the same in every pane; the drawn copy of the
    // chosen object has the source's shape, so its nodes are walked beside the source's.
    int counter = 0;
    painter.save();
    painter.setPen(Qt::black);
    const RECT r = FApp->Views[size_t(FApp->ActiveView)].Rect;
    // Steps through siblings and recurses into children. `drawn` is null outside the chosen
    // object, where panels are counted but not painted.
    std::function<void(CFurnitureNode *, CFurnitureNode *)> visit = [&](CFurnitureNode *n, CFurnitureNode *drawn) {
        for (; n; n = n->GetNext(), drawn = drawn ? drawn->GetNext() : nullptr) {
            if (n == d->FNode) drawn = FDraftTree->GetFirst();
            TInfoFurnitureNode *info = n->GetInfoNode();
            if (info && info->IsVisible() && info->GetType() == 1) {
                // Counted before the check for a drawn copy: with two visible panels ahead of the
                // chosen object, its first panel gets number 3.
                ++counter;
                if (drawn) {
                    D3DVECTOR max, min;
                    // The maximum comes first in this call.
                    GetNodeBounds(drawn, max, min);
                    float x = 0, y = 0;
                    FApp->ProjectToScreen({(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2}, x, y);
                    painter.drawText(QPointF(x - r.left, y - r.top), QString::number(counter));
                }
            }
            if (!n->IsChild()) visit(n->GetChild(), drawn ? drawn->GetChild() : nullptr);
            // The copy ends with the chosen object. Left set, it would pair the next source
            // sibling with whatever follows the copy in the draft tree.
            if (n == d->FNode) drawn = nullptr;
        }
    };
    visit(FSourceTree->GetFirst(), nullptr);
    painter.restore();
}

// Takes over the model. Before the engine exists the model and its name are only kept as pending;
// a null model changes nothing.
void TDraftWindowDlg::LoadModel(std::unique_ptr<shkaf> model, const QString &name)
{
    if (!model) return;
    if (!FApp) {
        FPendingModel = std::move(model);
        FPendingModelName = name;
        return;
    }
    if (!FModelTree) FModelTree = std::make_unique<CFurnitureTree>();
    // The model is lent by bare pointer and is destroyed when this method returns; the window goes
    // on with FModelTree.
    InsertObject(FModelTree.get(), model.get(), 0);
    CFurnitureNode *first = FModelTree->GetFirst();
    if (!name.isEmpty() && first) first->GetAbout()->m_Product.name = name;
    // Keys: the top node 0, then its parts (a single part is its own) 1, 2, 3...
    if (first) {
        // Documents refer to their object by key (FNodeKey), so the keys are set before the
        // objects tree is filled. For a single part the loop starts at the node itself and its 0
        // becomes 1.
        first->SetKey(0);
        int key = 1;
        for (CFurnitureNode *n = first->IsChild() ? first : first->GetChild(); n; n = n->GetNext()) n->SetKey(key++);
    }
    FillObjectsTree(FModelTree.get());
    FSizeBaze.SetTree(FDraftTree.get());
}

}
