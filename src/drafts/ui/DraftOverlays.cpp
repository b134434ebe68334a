// What every pane of the draft window shows over its drawing: the caption with the view's
// name, the drawing scale, the axes, and the print boundary when asked for. None of it is
// printed.
#include "drafts/ui/DraftWindowForm.h"

#include "dimensions/DimensionBase.h"
#include "drafts/DraftViews.h"
#include "drafts/SheetGeometry.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"

#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace Drafts {

// Besides painting, this keeps the document's scale current: the scale measured for the active
// view is stored in FScale and shown in the scale inputs.
void TDraftWindowDlg::PaintViewInfo(QPainter &painter)
{
    if (!FApp) return;
    TViewPanel *d = Current();
    if (!d) return;
    const int view = FApp->ActiveView;
    uint32_t w = 0, h = 0;
    FApp->GetViewSize(w, h);
    painter.save();
    // The boundary is the centred square on the pane's shorter side. In a pane of 800 by 600, b is
    // 100 and the lines stand at x = 100 and x = 700.
    if (FShowPrintBounds && !FPrinting) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DashDotLine));
        if (h < w) {
            const int b = int(w - h) / 2;
            painter.drawLine(b, 0, b, int(h));
            painter.drawLine(int(w) - b, 0, int(w) - b, int(h));
        } else {
            const int e = int(h - w) / 2;
            painter.drawLine(0, e, int(w), e);
            painter.drawLine(0, int(h) - e, int(w), int(h) - e);
        }
    }
    const double sheet = SheetFactor();
    // Dividing by the sheet factor takes the sheet's size on the screen out of the result, leaving
    // the scale of the drawing on its sheet.
    double m = FApp->GetScreenScale(nullptr) * MillimetreScale / sheet;
    // A print picture has another pixel size than the pane, so the stored scale is used instead of
    // a measured one, and the next line writes the same value back.
    if (FPrinting && d->FTreeItem >= 0) m = d->FScale[size_t(view)];
    if (d->FTreeItem >= 0) d->FScale[size_t(view)] = m;
    if (view == CurrentViewForEdits) ShowScaleInEdits(m);
    if (!FPrinting && m > 0) {
        QFont font = painter.font();
        // At least 6 pixels: a name size of 12 on a sheet factor of 0.4 gives 4, which is raised
        // to 6.
        font.setPixelSize(std::max(6, int(std::floor(FSettings.FWidthFontSizeName * sheet))));
        const Dimensions::TSizeBaze &base = FSizeBaze;
        font.setFamily(QString::fromLatin1(base.DefaultFormat.lfFaceName));
        if (const int weight = CaptionFontWeight(base.DefaultFormat.lfWeight, base.SymbolScale); weight > 0) font.setWeight(QFont::Weight(weight));
        painter.setFont(font);
        painter.setPen(QColor(192, 192, 192));
        painter.setBackgroundMode(Qt::TransparentMode);
        const QString caption = FEntryCaption + QStringLiteral(" ( ") + ViewKindName(FViewKinds[size_t(view)]) + QStringLiteral(" )");
        painter.drawText(QRect(0, 0, int(w), int(h)), Qt::AlignLeft | Qt::AlignTop, caption);
        painter.drawText(QRect(0, 0, int(w), int(h)), Qt::AlignRight | Qt::AlignBottom, ScaleText(m));
        // The axes: 40 pixels from the corner, each 40 long along its projection.
        float ox = 0, oy = 0;
        // Only directions matter here: the projected origin is subtracted from each projected unit
        // point, and the result is stretched to 40 pixels.
        FApp->ProjectToScreen({0, 0, 0}, ox, oy);
        const QPointF anchor(40, int(h) - 40);
        const char *const names[] = {"X", "Y", "Z"};
        const D3DVECTOR units[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            float x = 0, y = 0;
            FApp->ProjectToScreen(units[i], x, y);
            const double dx = x - ox, dy = y - oy, len = std::hypot(dx, dy);
            // An axis pointing straight at the viewer has no length on the screen and is left out,
            // which also avoids dividing by zero.
            if (len == 0) continue;
            const QPointF end = anchor + QPointF(dx / len * 40, dy / len * 40);
            painter.drawLine(anchor, end);
            painter.drawText(end, QString::fromLatin1(names[i]));
        }
    }
    painter.restore();
}

// A scale of zero or less leaves the inputs as they are.
void TDraftWindowDlg::ShowScaleInEdits(double m)
{
    if (m <= 0) return;
    const auto [a, b] = ScaleEdits(m);
    // A change of either text calls Mtb2Change, which zooms the camera and renders. Without the
    // blockers, painting a pane would start another zoom and another painting.
    const QSignalBlocker lock1(Mtb1), lock2(Mtb2);
    Mtb1->setText(QString::number(a));
    Mtb2->setText(QString::number(b));
}

}
