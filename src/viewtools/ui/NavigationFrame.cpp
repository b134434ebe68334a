/*
 * Builds a panel of twelve number edits, in four rows of three axes, plus buttons for mirroring,
 * resetting the rotation and aligning. FModel sits between the panel and the controller: its
 * address is published through NavigationFrame(), Pull copies it into the edits, and the position
 * and size handlers copy the edits back before calling ViewTools. Each change ends in Refresh,
 * which asks the controller to refill FModel and then pulls it. FPulling marks the time when the
 * edits are written by code, so that those writes are not taken for user input.
 */
#include "viewtools/ui/NavigationFrame.h"

#include "controls/ui/FloatEdit.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "viewtools/Align.h"
#include "viewtools/AxesController.h"
#include "viewtools/Mirror.h"
#include "viewtools/Navigation.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Focus on an edit lights the gizmo's axis of that edit.
class TFocusFilter : public QObject {
public:
    TFocusFilter(QObject *parent, std::function<void()> focus) : QObject(parent), FFocus(std::move(focus)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The filter only listens: returning false lets the edit handle its own focus event as
        // usual.
        if (e->type() == QEvent::FocusIn) FFocus();
        return false;
    }

private:
    std::function<void()> FFocus;
};

struct TAlignButton {
    const char *Name, *Hint, *Text;
    ViewTools::TAlign Kind;
};
// The order here is the order on screen, five buttons to a row: the sixth entry (index 5) gets row
// 5 / 5 = 1 and column 5 % 5 = 0.
const TAlignButton AlignButtons[] = {
    {"btnAlignLeft", "Выровнять по левому краю", "|<", ViewTools::TAlign::Left},
    {"btnAlignRight", "Выровнять по правому краю", ">|", ViewTools::TAlign::Right},
    {"btnAlignTop", "Выровнять по верхнему краю", "T", ViewTools::TAlign::Top},
    {"btnAlignBottom", "Выровнять по нижнему краю", "_", ViewTools::TAlign::Bottom},
    {"btnAlignVertCenter", "Выровнять по центру горизонтально", "|", ViewTools::TAlign::CentreX},
    {"btnAlignHorzCenter", "Выровнять по центру вертикально", "-", ViewTools::TAlign::CentreY},
    {"btnAlignVCascade", "Выстроить каскадом вверх", "^", ViewTools::TAlign::CascadeUp},
    {"btnAlignVCascadeBottom", "Выстроить каскадом вниз", "v", ViewTools::TAlign::CascadeDown},
    {"btnAlignHCascade", "Выстроить каскадом влево", "<", ViewTools::TAlign::CascadeLeft},
    {"btnAlignHCascadeRight", "Выстроить каскадом вправо", ">", ViewTools::TAlign::CascadeRight},
};
}

TfrmNavigation::TfrmNavigation(TContext context, QWidget *parent) : QWidget(parent), FContext(std::move(context))
{
    setObjectName(QStringLiteral("frmNavigation1"));
    // Publishes the address of a member, so the pointer is valid only as long as this widget
    // lives; the destructor withdraws it.
    NavigationFrame() = &FModel;
    auto *layout = new QVBoxLayout(this);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setText(QStringLiteral("X"));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        if (FContext.Closed) FContext.Closed();
    });

    // The first index of these tables is the group g, the second the axis a; the same pair selects
    // the slot in FEdits and the handler below.
    const char *groups[4] = {"позиция", "смещение", "размер", "поворот"};
    const char *axes[4][3] = {{"x", "y", "z"}, {"dx", "dy", "dz"}, {"Ширина", "Высота", "Глубина"}, {"x", "y", "z"}};
    const char *units[4] = {"mm", "mm", "mm", "o"};
    const char *names[4] = {"fePosition", "feShift", "feSize", "feRotation"};
    const char *axisNames[4][3] = {{"X", "Y", "Z"}, {"X", "Y", "Z"}, {"Width", "Height", "Depth"}, {"X", "Y", "Z"}};
    for (int g = 0; g < 4; ++g) {
        auto *box = new QGroupBox(TranslateText(QString::fromUtf8(groups[g])), this);
        auto *grid = new QGridLayout(box);
        for (int a = 0; a < 3; ++a) {
            // A number counted from 1, as Edit(n) expects, so the slot is n - 1. Height has g = 2
            // and a = 1, giving n = 8 and slot 7. Slots 0-2 hold the position, 3-5 the offset, 6-8
            // the size and 9-11 the rotation, and the handlers rely on this layout.
            const int n = g * 3 + a + 1;
            auto *edit = new TFloatEdit(box);
            edit->setObjectName(QString::fromLatin1(names[g]) + QString::fromLatin1(axisNames[g][a]));
            edit->WriteMin(g == 3 ? -100000 : -1e7);
            edit->WriteMax(g == 3 ? 100000 : 1e7);
            edit->SetIncrement(g < 2 ? 100 : 1);
            FEdits[size_t(n - 1)] = edit;
            // Only the size captions are words and go through translation; the axis letters are
            // shown as they are.
            grid->addWidget(new QLabel(g == 2 ? TranslateText(QString::fromUtf8(axes[g][a])) : QString::fromUtf8(axes[g][a]), box), a, 0);
            grid->addWidget(edit, a, 1);
            grid->addWidget(new QLabel(QString::fromUtf8(units[g]), box), a, 2);
            // The edit is the filter's parent, so Qt deletes the filter together with it.
            edit->installEventFilter(new TFocusFilter(edit, [this, a] { FocusAxis(a); }));
            connect(edit, &TFloatEdit::OnChange, this, [this, g, a] {
                // Without this check, values written by Pull could come back as user edits and
                // move the selection.
                if (FPulling) return;
                if (g == 0) PositionChange(a);
                else if (g == 1) OffsetChange(a);
                else if (g == 2) SizeChange();
                else RotationChange(a);
            });
        }
        layout->addWidget(box);
    }
    auto *mirror = new QGroupBox(TranslateText(QStringLiteral("отражение")), this);
    auto *row = new QHBoxLayout(mirror);
    const char *mirrorNames[3] = {"btnMirrorX", "btnMirrorY", "btnMirrorZ"};
    for (int a = 0; a < 3; ++a) {
        auto *b = new QToolButton(mirror);
        b->setObjectName(QString::fromLatin1(mirrorNames[a]));
        // Relies on X, Y and Z being consecutive character codes: a = 2 gives 'Z'.
        b->setText(QString(QChar('X' + a)));
        connect(b, &QToolButton::clicked, this, [this, a] { Mirror(a); });
        FMirror[size_t(a)] = b;
        row->addWidget(b);
    }
    layout->addWidget(mirror);
    auto *reset = new QToolButton(this);
    reset->setObjectName(QStringLiteral("btnResetRotation"));
    reset->setText(TranslateText(QStringLiteral("Сбросить поворот")));
    connect(reset, &QToolButton::clicked, this, [this] {
        ViewTools::ResetRotation(FContext.Tree(), FContext.Gizmo(), [this] { Refresh(); });
        Refresh();
    });
    layout->addWidget(reset);
    auto *alignGrid = new QGridLayout;
    int i = 0;
    for (const TAlignButton &ab : AlignButtons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(ab.Name));
        b->setText(QString::fromLatin1(ab.Text));
        b->setToolTip(TranslateText(QString::fromUtf8(ab.Hint)));
        const ViewTools::TAlign kind = ab.Kind;
        connect(b, &QToolButton::clicked, this, [this, kind] {
            ViewTools::AlignSelection(FContext.Tree(), FContext.App(), FContext.Anchors, kind);
            Refresh();
        });
        FAlign.push_back(b);
        alignGrid->addWidget(b, i / 5, i % 5);
        ++i;
    }
    layout->addLayout(alignGrid);
    layout->addStretch();

    // The controller writes the fields whenever the selection or its placement changes.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // A hidden frame is not updated by the timer; showEvent catches up when it appears again.
        if (isVisible()) Pull();
    });
    timer->start(150);
    Pull();
}

TfrmNavigation::~TfrmNavigation()
{
    // Clears the pointer only if it still refers to this frame, so a frame that registered later
    // keeps its own registration.
    if (NavigationFrame() == &FModel) NavigationFrame() = nullptr;
}

QToolButton *TfrmNavigation::Button(const char *name) const
{
    return findChild<QToolButton *>(QString::fromLatin1(name));
}

void TfrmNavigation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

// The cast gives null when there is no tree, no controller or one of another type; then nothing
// refills FModel, and Pull shows what it already holds.
void TfrmNavigation::Refresh()
{
    CFurnitureTree *tree = FContext.Tree ? FContext.Tree() : nullptr;
    if (CControler *c = tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr) c->RefreshNavigationFrame();
    Pull();
}

void TfrmNavigation::Pull()
{
    FPulling = true;
    // The offset has no counterpart in FModel, hence the null entry: a typed offset stays in its
    // edit until the model becomes disabled, when it is set to 0.
    const float *values[4] = {FModel.Position, nullptr, FModel.Size, FModel.Rotation};
    for (int g = 0; g < 4; ++g)
        for (int a = 0; a < 3; ++a) {
            TFloatEdit *e = FEdits[size_t(g * 3 + a)];
            // Size edits need their own axis permitted as well; the other groups follow the common
            // flag alone.
            const bool enabled = FModel.Enabled && (g != 2 || FModel.SizeEnabled[a]);
            e->setEnabled(enabled);
            if (!FModel.Enabled && g == 1) e->WriteValue(0);
            // An edit with the focus is skipped, or the timer would overwrite a number while it is
            // being typed. Equal values are not written again.
            if (values[g] && !e->hasFocus() && e->Value() != double(values[g][a])) e->WriteValue(values[g][a]);
        }
    for (QToolButton *b : FMirror) b->setEnabled(FModel.Enabled);
    for (QToolButton *b : FAlign) b->setEnabled(FModel.AlignEnabled);
    FPulling = false;
}

// MoveFromFields receives no numbers as arguments, so all three positions and sizes are put into
// FModel before the call, whichever axis changed.
void TfrmNavigation::PositionChange(int)
{
    for (int a = 0; a < 3; ++a) {
        FModel.Position[a] = float(FEdits[size_t(a)]->Value());
        FModel.Size[a] = float(FEdits[size_t(6 + a)]->Value());
    }
    ViewTools::MoveFromFields(FContext.Tree(), false, [this] { Refresh(); });
    Refresh();
}

// Adds the offset to the shown position and proceeds as if that position had been typed: position
// 500 with offset 100 becomes 600. A negative offset moves back.
void TfrmNavigation::OffsetChange(int axis)
{
    TFloatEdit *position = FEdits[size_t(axis)];
    position->WriteValue(position->Value() + FEdits[size_t(3 + axis)]->Value());
    PositionChange(axis);
}

// Loads FModel as PositionChange does, but calls MoveFromFields with true. Afterwards the width
// from slot 6 is rounded to a whole number and stored in every selected node that has both an info
// node and an about record. With the default rounding mode halves go to the even neighbour, so
// 600.5 is stored as 600.
void TfrmNavigation::SizeChange()
{
    for (int a = 0; a < 3; ++a) {
        FModel.Position[a] = float(FEdits[size_t(a)]->Value());
        FModel.Size[a] = float(FEdits[size_t(6 + a)]->Value());
    }
    CFurnitureTree *tree = FContext.Tree();
    ViewTools::MoveFromFields(tree, true, [this] { Refresh(); });
    // The product's width follows the width field (whichever size changed).
    if (tree)
        for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
            if (tree->IsSelected(n) && n->GetInfoNode() && n->HasAbout())
                n->GetAbout()->m_Product.width = std::nearbyint(FEdits[6]->Value());
    Refresh();
}

void TfrmNavigation::RotationChange(int axis)
{
    TFloatEdit *e = FEdits[size_t(9 + axis)];
    // Only the Y angle is wrapped. The result is written back first, so the value read again for
    // RotateFromField is the one the field shows.
    if (axis == 1) e->WriteValue(ViewTools::WrapRotationY(e->Value()));
    ViewTools::RotateFromField(FContext.Tree(), axis, e->Value(), FModel.AppliedRotation, FContext.Gizmo(),
                               [this] { Refresh(); });
    Refresh();
}

// Mirroring is a scale by -1 on one axis and 1 on the others: axis 1 gives (1, -1, 1). The gizmo,
// if there is one, is synchronised after the scaling so that it follows the changed objects.
void TfrmNavigation::Mirror(int axis)
{
    const float f[3] = {axis == 0 ? -1.f : 1.f, axis == 1 ? -1.f : 1.f, axis == 2 ? -1.f : 1.f};
    ViewTools::ScaleSelectedObjects(FContext.Tree(), f[0], f[1], f[2], [this] { Refresh(); });
    if (CAxesController *g = FContext.Gizmo()) ViewTools::SyncGizmo(FContext.Tree(), g);
    Refresh();
}

void TfrmNavigation::FocusAxis(int axis)
{
    if (CAxesController *g = FContext.Gizmo ? FContext.Gizmo() : nullptr) {
        // Relies on the Y and Z axis codes following AxisX directly. The render right after it
        // makes the highlight visible without waiting for another redraw.
        g->Hot = uint8_t(Gizmo::AxisX + axis);
        if (CMyD3DApp *app = FContext.App()) app->Render();
    }
}
