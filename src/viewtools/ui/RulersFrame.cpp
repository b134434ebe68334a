/*
 * Keeps two groups of X/Y number fields and the current ruler in step. A typed value goes through
 * MoveBind or MoveCenter into the ruler and is passed on with HandleChange; UpdateFrame runs the
 * other way and fills the fields from the ruler. FUpdateCount is shared by both directions: while
 * it is non-zero, change signals from the fields are ignored. Until SetRulers has supplied the
 * rulers, either direction returns without doing anything.
 */
#include "viewtools/ui/RulersFrame.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "viewtools/Rulers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {
using ViewTools::RoundToNearest;

// Hands the two new fields back through x and y, so the constructor must call this before it names
// or connects them.
QGroupBox *NumberGroup(QWidget *parent, const QString &caption, TFloatEdit *&x, TFloatEdit *&y)
{
    auto *box = new QGroupBox(TranslateText(caption), parent);
    auto *grid = new QGridLayout(box);
    TFloatEdit **edits[2] = {&x, &y};
    const char *labels[2] = {"по X", "по Y"};
    for (int a = 0; a < 2; ++a) {
        auto *edit = new TFloatEdit(box);
        edit->WriteMin(-9.99999984306749e+19);
        edit->WriteMax(9.99999984306749e+19);
        edit->SetIncrement(0.99999998430675);
        edit->SetDisable(true);
        grid->addWidget(new QLabel(TranslateText(QString::fromUtf8(labels[a])), box), a, 0);
        grid->addWidget(edit, a, 1);
        grid->addWidget(new QLabel(TranslateText(QStringLiteral("мм")), box), a, 2);
        *edits[a] = edit;
    }
    return box;
}
}

TFrameRulers::TFrameRulers(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(TranslateText(QStringLiteral("Линейки")));
    auto *layout = new QVBoxLayout(this);
    rMoveBind = NumberGroup(this, QStringLiteral("Сдвиг направляющей  отн.0"), rMoveBindX, rMoveBindY);
    rMoveBind->setObjectName(QStringLiteral("rMoveBind"));
    rMoveBindX->setObjectName(QStringLiteral("rMoveBindX"));
    rMoveBindY->setObjectName(QStringLiteral("rMoveBindY"));
    rMoveCenter = NumberGroup(this, QStringLiteral("Сдвиг центра линейки"), rMoveCenterX, rMoveCenterY);
    rMoveCenter->setObjectName(QStringLiteral("rMoveCenter"));
    rMoveCenter->hide();
    layout->addWidget(rMoveBind);
    layout->addWidget(rMoveCenter);
    layout->addStretch();
    // Both groups start hidden. UpdateFrame shows this one while a guide is selected; nothing here
    // shows the centre group again, although its fields are still filled and connected.
    rMoveBind->hide();
    connect(rMoveBindX, &TFloatEdit::OnChange, this, [this] { MoveBind(0); });
    connect(rMoveBindY, &TFloatEdit::OnChange, this, [this] { MoveBind(1); });
    connect(rMoveCenterX, &TFloatEdit::OnChange, this, [this] { MoveCenter(0); });
    connect(rMoveCenterY, &TFloatEdit::OnChange, this, [this] { MoveCenter(1); });
}

void TFrameRulers::MoveCenter(int axis)
{
    if (!FRulers || FUpdateCount != 0) return;
    ViewTools::TRulerCanvas &r = FRulers->CurrentRuler();
    (axis == 0 ? r.Offset.x : r.Offset.y) = float((axis == 0 ? rMoveCenterX : rMoveCenterY)->Value());
    FRulers->HandleChange(r);
}

void TFrameRulers::MoveBind(int axis)
{
    if (!FRulers || FUpdateCount != 0) return;
    ViewTools::TRulerCanvas &r = FRulers->CurrentRuler();
    if (!r.CurrentGuide) return;
    // The field counts from the ruler zero while the guide stores an absolute place: with the zero
    // at 100, typing 250 puts the guide at 350. UpdateFrame subtracts the same offset, so the two
    // must change together.
    if (axis == 0) r.CurrentGuide->Position.x = float(r.Offset.x + rMoveBindX->Value());
    else r.CurrentGuide->Position.y = float(r.Offset.y + rMoveBindY->Value());
    r.UpdateLayout();
    FRulers->HandleChange(r);
}

void TFrameRulers::UpdateFrame()
{
    if (!FRulers) return;
    // Raised around the writes below, so a change signal they cause cannot come back through
    // MoveBind or MoveCenter and overwrite exact positions with rounded ones.
    ++FUpdateCount;
    const ViewTools::TRulerCanvas &r = FRulers->CurrentRuler();
    rMoveCenterX->WriteValue(RoundToNearest(r.Offset.x));
    rMoveCenterY->WriteValue(RoundToNearest(r.Offset.y));
    if (const ViewTools::TRulerBindLine *g = r.CurrentGuide) {
        // A vertical guide can be shifted along X alone, any other along Y alone. The field of the
        // other axis is locked and shows 0, which is no real coordinate of the guide.
        const bool vertical = g->Vertical();
        TFloatEdit *free = vertical ? rMoveBindX : rMoveBindY, *fixed = vertical ? rMoveBindY : rMoveBindX;
        fixed->setEnabled(false);
        fixed->WriteValue(0);
        free->setEnabled(true);
        free->WriteValue(RoundToNearest(vertical ? g->Position.x - r.Offset.x : g->Position.y - r.Offset.y));
    }
    rMoveBind->setVisible(r.CurrentGuide != nullptr);
    --FUpdateCount;
}
