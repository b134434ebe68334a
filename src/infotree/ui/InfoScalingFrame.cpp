/*
 * Shows the size of one furniture node along x, y and z and resizes it from an edit, a spin step
 * or cut lines placed in the views. SetNode measures the node and fills the edits; ApplySize
 * checks a size, runs ScaleNode with that axis's two zones inside one undo step and calls SetNode
 * again to show the result. The mouse guards act while the page is active: a checked line button
 * lets mouse moves drag that line, and the next press drops it. The node is also kept by scene
 * key, so that undo and redo can find it again.
 */
#include "infotree/ui/InfoScalingFrame.h"
#include "controls/ui/FloatEdit.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "framework/Translate.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// In metres, so one millimetre. It must stay above zero: ScaleNode changes nothing when the zones
// have no width.
constexpr double ZoneWidth = 0.001;
// The largest size the edits take, in millimetres: thirty metres, the largest room's size (a
// hundred metres is a slip of one digit).
constexpr double MaxSize = 30000;
const D3DVECTOR Axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

float Component(const D3DVECTOR &v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Whole millimetres, exact halves toward zero.
long Millimetres(double metres)
{
    // 600.4 gives 600 and 2.51 gives 3, but 2.5 gives 2, where std::round alone would give 3.
    const double mm = metres * 1000;
    return static_cast<long>(std::fabs(mm - std::trunc(mm)) == 0.5 ? std::trunc(mm) : std::round(mm));
}

void CollectSubtree(TInfoFurnitureNode *node, std::vector<TInfoFurnitureNode *> &out)
{
    out.push_back(node);
    for (TInfoFurnitureNode *child : node->Children()) CollectSubtree(child, out);
}
}

TFrameInfoScaling::TFrameInfoScaling(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(TranslateText(QStringLiteral("Габариты")));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(TranslateText(QStringLiteral("Габариты")), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    const QString captions[3] = {TranslateText(QStringLiteral("Ширина")), TranslateText(QStringLiteral("Высота")),
                                 TranslateText(QStringLiteral("Глубина"))};
    const char axisName[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a) {
        grid->addWidget(new QLabel(captions[a], box), a, 0);
        auto *edit = new TFloatEdit(box);
        edit->setObjectName(QStringLiteral("feSize%1").arg(axisName[a]));
        edit->SetInteger(true);
        edit->WriteMax(MaxSize);
        edit->WriteMin(1);
        edit->SetIncrement(1);
        grid->addWidget(edit, a, 1);
        FSize[static_cast<std::size_t>(a)] = edit;
        connect(edit, &TFloatEdit::OnChange, this, [this, a, edit](QObject *sender) {
            if (sender == edit) ApplySize(a, edit->Value());
        });
        auto *spin = new QSpinBox(box);
        spin->setObjectName(QStringLiteral("Spin%1").arg(axisName[a]));
        spin->setRange(-100, 100);
        spin->setFixedWidth(18);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        grid->addWidget(spin, a, 2);
        FSpin[static_cast<std::size_t>(a)] = spin;
        // The spin box serves as a step key: +1 at 600 asks for 601, then the box returns to 0 so
        // that the next click is a single step again. FBusy keeps that reset from asking for a
        // size.
        connect(spin, &QSpinBox::valueChanged, this, [this, a, spin](int step) {
            if (FBusy || step == 0) return;
            ApplySize(a, FSize[static_cast<std::size_t>(a)]->Value() + step);
            ++FBusy;
            spin->setValue(0);
            --FBusy;
        });
        for (int line = 0; line < 2; ++line) {
            auto *button = new QToolButton(box);
            button->setText(line == 0 ? TranslateText(QStringLiteral("Линия 1")) : TranslateText(QStringLiteral("Линия 2")));
            button->setObjectName(QStringLiteral("sb%1Border%2").arg(axisName[a]).arg(line + 1));
            button->setCheckable(true);
            // At most one line is armed at a time. Releasing the others fires toggled(false),
            // which returns at once, so the handlers do not loop.
            connect(button, &QToolButton::toggled, this, [this, button](bool on) {
                if (!on) return;
                for (QToolButton *other : FLines)
                    if (other != button) other->setChecked(false);
            });
            grid->addWidget(button, a, 3 + line);
            FLines[static_cast<std::size_t>(a * 2 + line)] = button;
        }
        // Zone i of an axis belongs to its line button i + 1; MouseMoveGuard relies on both being
        // there.
        FZones[static_cast<std::size_t>(a)].resize(2);
    }
    layout->addWidget(box);
    layout->addStretch(1);
}

// Without resetZones the cut lines stay as they are, which ApplySize needs because ScaleNode has
// already moved them with the mesh.
void TFrameInfoScaling::SetNode(TInfoFurnitureNode *node, bool resetZones)
{
    if (!node) return;
    ++FBusy;
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const auto [minimum, extent] = InfoScaling::NodeExtent(node, Axes[a]);
        lo[a] = static_cast<float>(minimum);
        hi[a] = static_cast<float>(minimum + extent);
    }
    FMin = {lo[0], lo[1], lo[2]};
    FMax = {hi[0], hi[1], hi[2]};
    FSizes = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    for (int a = 0; a < 3; ++a)
        FSize[static_cast<std::size_t>(a)]->WriteValue(static_cast<double>(Millimetres(Component(FSizes, a))));
    FNode = node;
    FKey = node->GetEngineNode() ? int32_t(node->GetEngineNode()->GetKey()) : -1;
    if (resetZones)
        for (int a = 0; a < 3; ++a) {
            auto &zones = FZones[static_cast<std::size_t>(a)];
            const double n = static_cast<double>(zones.size());
            for (std::size_t i = 0; i < zones.size(); ++i) {
                zones[i].Direction = Axes[a];
                // The lines cut the size into equal parts: two lines in 0.6 m stand 0.2 and 0.4
                // from the lowest point.
                const float t = static_cast<float>(Component(FSizes, a) * (static_cast<double>(i) + 1) / (n + 1));
                const D3DVECTOR centre{FMin.x + Axes[a].x * t, FMin.y + Axes[a].y * t, FMin.z + Axes[a].z * t};
                InfoScaling::SetBorders(zones[i], centre, ZoneWidth);
            }
        }
    --FBusy;
}

bool TFrameInfoScaling::Refresh()
{
    // FNode is not read here, as an undo may have deleted what it points to.
    CFurnitureNode *node = FTree && FKey >= 0 ? FTree->FindNodeByKey(FKey) : nullptr;
    TInfoFurnitureNode *info = node ? GetInfoNode(node) : nullptr;
    if (!info) {
        FNode = nullptr;
        FKey = -1;
        return false;
    }
    SetNode(info, false);
    return true;
}

bool TFrameInfoScaling::CanScale() const
{
    if (!FTree) return false;
    int counted = 0;
    // One cabinet section anywhere in a selected node's subtree refuses the whole selection; a
    // selected scene node without an info node is passed over and not counted.
    for (CFurnitureNode *top = FTree->GetFirst(); top; top = top->GetNext()) {
        if (!FTree->IsSelected(top)) continue;
        TInfoFurnitureNode *info = GetInfoNode(top);
        if (!info) continue;
        std::vector<TInfoFurnitureNode *> nodes;
        CollectSubtree(info, nodes);
        for (TInfoFurnitureNode *n : nodes)
            if (n->Settings.Flags & TInfoFurnitureNode::RoleCupboardPart) return false;
        ++counted;
    }
    return counted == 1;
}

void TFrameInfoScaling::OpenScaling()
{
    if (!CanScale()) return;
    TInfoFurnitureNode *selected = nullptr;
    for (CFurnitureNode *top = FTree->GetFirst(); top && !selected; top = top->GetNext())
        if (FTree->IsSelected(top)) selected = GetInfoNode(top);
    SetNode(selected, true);
    if (ShowPage) ShowPage();
    if (ClearControllerSelection) ClearControllerSelection();
    if (RequestRender) RequestRender();
    // Measured a second time because the callbacks in between can alter the scene; the edits and
    // cut lines then match what they left.
    SetNode(selected, true);
    if (SetMouseMode) SetMouseMode(ZonesMouseMode);
}

void TFrameInfoScaling::ApplySize(int axis, double millimetres)
{
    if (!FNode) return;
    TFloatEdit *edit = FSize[static_cast<std::size_t>(axis)];
    // What the field refuses changes nothing: its warning says why, the sizes shown stay.
    if (!edit->CheckRange(millimetres)) {
        // Writes the unchanged size back over the refused number.
        SetNode(FNode, false);
        return;
    }
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoMesh, TranslateText(QStringLiteral("Габариты")));
    try {
        InfoScaling::ScaleNode(FNode, FZones[static_cast<std::size_t>(axis)], millimetres * 0.001, true);
    } catch (...) {
        // The step is closed before the error goes on, or it would stay open and take in later
        // changes.
        UndoRedo::EndAdd(nullptr);
        throw;
    }
    // After the step's undo and redo the object's box, joints and fittings follow its mesh again.
    const int32_t key = FNode->GetEngineNode() ? int32_t(FNode->GetEngineNode()->GetKey()) : -1;
    // The hook holds the key and finds the node each time it runs; when the node is gone it just
    // redraws.
    const UndoRedo::TUndoHook refresh = [this, key](UndoRedo::TCAUndoRedo *) {
        CFurnitureNode *node = FTree && key >= 0 ? FTree->FindNodeByKey(key) : nullptr;
        if (TInfoFurnitureNode *info = node ? GetInfoNode(node) : nullptr) info->RefreshAfterScaling();
        if (RequestRender) RequestRender();
    };
    UndoRedo::EndAddWithHooks(RenderHook(), refresh);
    SetNode(FNode, false);
    if (RequestRender) RequestRender();
}

UndoRedo::TUndoHook TFrameInfoScaling::RenderHook()
{
    // Only the views: the node scaled may be gone by the time the step is undone.
    return [this](UndoRedo::TCAUndoRedo *) {
        if (RequestRender) RequestRender();
    };
}

// A press fixes the line where the last move put it. Every button is released, and the result
// tells whether one was down.
bool TFrameInfoScaling::MouseDownGuard()
{
    if (!IsPageActive || !IsPageActive()) return false;
    bool down = false;
    for (QToolButton *button : FLines) {
        down = down || button->isChecked();
        button->setChecked(false);
    }
    return down;
}

bool TFrameInfoScaling::MouseMoveGuard(const D3DVECTOR &viewDirection, const D3DVECTOR &rayOrigin,
                                       const D3DVECTOR &rayDirection)
{
    if (!IsPageActive || !IsPageActive() || !FNode) return false;
    // A perspective ray starts at the eye: its point at the object's depth is the one meant.
    const D3DVECTOR centre{(FMin.x + FMax.x) / 2, (FMin.y + FMax.y) / 2, (FMin.z + FMax.z) / 2};
    D3DVECTOR point = rayOrigin;
    if (!CrossingLinePlane(point, rayDirection, rayOrigin, viewDirection, centre)) return false;
    int axis = -1;
    // A line can be dragged in a view that looks across its axis: a cosine below 0.01 means within
    // about 0.6 degrees of a right angle. A view along z takes the lines of x and y but not those
    // of z.
    for (int a = 0; a < 3 && axis < 0; ++a)
        if ((FLines[static_cast<std::size_t>(2 * a)]->isChecked() || FLines[static_cast<std::size_t>(2 * a + 1)]->isChecked()) &&
            std::fabs(static_cast<double>(CosAngle3(viewDirection, Axes[a]))) < 0.01)
            axis = a;
    if (axis < 0) return false;
    const float c = Component(point, axis);
    // Past the object's ends the line stays where it was and the move is used up.
    if (c < Component(FMin, axis) || c > Component(FMax, axis)) return true;
    const int zone = FLines[static_cast<std::size_t>(2 * axis)]->isChecked() ? 0 : 1;
    InfoScaling::SetBorders(FZones[static_cast<std::size_t>(axis)][static_cast<std::size_t>(zone)], point, ZoneWidth);
    if (RequestRender) RequestRender();
    return false;
}

bool TFrameInfoScaling::MouseUpGuard()
{
    // A release is used up as long as a line is still armed.
    if (!IsPageActive || !IsPageActive()) return false;
    for (QToolButton *button : FLines)
        if (button->isChecked()) return true;
    return false;
}
