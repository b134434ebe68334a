/*
 * Builds the layout dialog and paints its preview. The checked button of the group is the only
 * record of the chosen layout: the preview asks for it at each paint, and applying hands it to the
 * callback. The buttons' ids are the layout numbers themselves, 1 to 12.
 */
#include "viewtools/ui/CameraSetups.h"

#include "framework/Translate.h"
#include "viewtools/Layouts.h"

#include <QButtonGroup>
#include <QPainter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Paints the panes of the dialog's chosen layout.
class TLayoutPreview : public QWidget {
public:
    explicit TLayoutPreview(TformCameraSetups *dialog) : QWidget(dialog), FDialog(dialog) { setFixedSize(256, 192); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        for (const ViewTools::TPreviewPane &pane : ViewTools::LayoutPreview(FDialog->Layout(), width(), height())) {
            p.setPen(QPen(Qt::black, 1));
            // A QRect made from two points includes both corner pixels, so a pane from 0 to 128
            // ends at 127 and is 128 wide.
            p.drawRoundedRect(QRect(QPoint(pane.Left, pane.Top), QPoint(pane.Right - 1, pane.Bottom - 1)), 2, 1.5);
            p.setPen(QColor(128, 128, 255));
            // Asked for at each paint, so a Caption set after construction shows at the next
            // update.
            const QString caption = FDialog->Caption ? FDialog->Caption(pane.Projection) : QString();
            // drawText places the baseline, so the ascent is added to turn the caption's top into
            // its baseline.
            p.drawText(QPoint(pane.CaptionX, pane.CaptionY + p.fontMetrics().ascent()), caption);
        }
    }

private:
    TformCameraSetups *FDialog;
};

QString DefaultCaption(ViewTools::TProjection projection)
{
    // Indexed by the projection's number: the order must follow the enum, and a value past 3 would
    // read beyond the list.
    const char *names[] = {"Перспектива", "Сверху", "Спереди", "Слева"};
    return TranslateText(QString::fromUtf8(names[int(projection)]));
}
}

TformCameraSetups::TformCameraSetups(QWidget *parent) : QDialog(parent), FButtons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("formCameraSetups"));
    setWindowTitle(TranslateText(QStringLiteral("Расположение окон")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int n = 1; n <= 12; ++n) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btnLayout%1").arg(n));
        b->setText(QString::number(n));
        b->setCheckable(true);
        b->setFixedSize(64, 48);
        FButtons->addButton(b, n);
        // Four buttons to a row: number 7 lands in row 1, column 2, both counted from 0.
        grid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
    }
    // The group is exclusive by default, so once one button is checked there is always a checked
    // one and Layout never returns -1.
    FButtons->button(1)->setChecked(true);
    layout->addLayout(grid);
    Caption = DefaultCaption;
    PaintBox1 = new TLayoutPreview(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    layout->addWidget(PaintBox1, 0, Qt::AlignHCenter);
    connect(FButtons, &QButtonGroup::idClicked, PaintBox1, [this] { PaintBox1->update(); });
    auto *row = new QHBoxLayout;
    auto *apply = new QPushButton(TranslateText(QStringLiteral("Применить")), this);
    apply->setObjectName(QStringLiteral("btnApply"));
    apply->setDefault(true);
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(apply, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TformCameraSetups::Layout() const { return FButtons->checkedId(); }

void TformCameraSetups::SetLayout(int layout)
{
    // The number must be an existing id, because button() returns null for an unknown one.
    FButtons->button(ViewTools::StoredLayout(layout))->setChecked(true);
    // idClicked comes only from the user's clicks, so a change made in code has to refresh the
    // preview itself.
    PaintBox1->update();
}

void TformCameraSetups::Button1Click()
{
    // The callback runs before accept, so the layout is already applied when the dialog closes.
    if (!ChooseOnly && ApplyLayout) ApplyLayout(Layout());
    accept();
}
