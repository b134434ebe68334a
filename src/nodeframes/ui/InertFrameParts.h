#pragma once
// Building blocks of the pages that are laid out for shapes, frame moulds and sliding-door
// systems: named panels, group boxes with rows of caption, number field and unit, check boxes,
// speed buttons and combo boxes, each with its caption translated.
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTableWidget;
class TFloatEdit;
class TNkComboBox;
class TNkSpeedButton;

namespace InertFrameParts {

QWidget *Panel(QWidget *parent, const char *name);
QGroupBox *Group(QWidget *parent, const char *name, const char *caption);
// The group's grid (made on first use).
QGridLayout *Grid(QWidget *box);
// The first free row of a grid (an empty grid still counts one row).
int NextRow(QGridLayout *grid);
QLabel *Label(QWidget *parent, const char *caption, const char *name = nullptr);
// A row of the box's grid: the caption, the field (made by the caller when `edit` is given,
// else a new one parented to the box) and the unit; the field's leaving and typing go to the
// handlers given.
TFloatEdit *EditRow(QWidget *box, const char *caption, const char *name, const char *unit, const std::function<void()> &exit,
                    const std::function<void(QChar &)> &keyPress, TFloatEdit *edit = nullptr);
QCheckBox *Check(QWidget *parent, const char *name, const char *caption, const std::function<void()> &click);
TNkSpeedButton *SpeedButton(QWidget *parent, const char *name, const char *caption, const std::function<void()> &click);
// A combo box whose change goes to `change`; with `caption`, a row of the box's grid.
TNkComboBox *Combo(QWidget *box, const char *name, const char *caption, const std::function<void()> &change);
QTableWidget *StringGrid(QWidget *parent, const char *name);

}
