/*
 * Converts the offsets and angles of the fitting frames between stored and shown values, and lays
 * out their picture panel. OffsetOf undoes ShowOffset apart from the rounding to whole
 * millimetres, and both depend on the order of units set in OffsetUnits.
 */
#include "fittings/ui/FittingUnits.h"

#include "framework/Translate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QWidget>
#include <algorithm>

#include <cmath>
#include <numbers>

namespace Fittings {

QComboBox *OffsetUnits(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItem(TranslateText(QStringLiteral("мм")));
    box->addItem(QStringLiteral("%"));
    return box;
}

double OffsetOf(const QDoubleSpinBox *edit, const QComboBox *unit)
{
    // 25 mm is stored as 0.025 and 25 % as -0.25, so the sign tells the unit.
    return edit->value() * (unit->currentIndex() == 0 ? 0.001 : -0.01);
}

void ShowOffset(QDoubleSpinBox *edit, QComboBox *unit, double offset)
{
    if (offset > 0) {
        unit->setCurrentIndex(0);
        edit->setRange(0, 100000);
        edit->setValue(std::nearbyint(offset * 1000));
    } else {
        // Zero lands here too and shows as 0 %. The range is set before the value because the spin
        // box clamps to it.
        unit->setCurrentIndex(1);
        edit->setRange(0, 100);
        edit->setValue(offset * -100);
    }
}

double RotationOf(const QDoubleSpinBox *edit) { return edit->value() * std::numbers::pi / 180; }

void ShowRotation(QDoubleSpinBox *edit, double angle) { edit->setValue(angle * 180 / std::numbers::pi); }

void LayOutPicturePanel(int frameHeight, QWidget *panel, QWidget *picture, QWidget *button)
{
    const int free = std::max(frameHeight - button->height(), 0);
    if (free <= 110) {
        panel->setFixedWidth(free);
        picture->setGeometry(0, 0, free, free);
    } else {
        panel->setFixedWidth(114);
        picture->setGeometry(0, (free - 110) / 2, 110, 110);
    }
    button->setGeometry(0, frameHeight - button->height(), panel->width(), button->height());
}

}
