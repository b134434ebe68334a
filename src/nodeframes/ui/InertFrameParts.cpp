/*
 * Builds the named widgets from which pages are laid out, each owned by the parent it is given.
 * Rows are appended to a box by asking Grid for its layout and NextRow for the free row, then
 * placing caption, field and unit in columns 0, 1 and 2. Handlers are copied into connections or
 * filters that end with their widget, so whatever they capture must live as long as that widget.
 */
#include "nodeframes/ui/InertFrameParts.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/SmallControls.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

namespace InertFrameParts {

namespace {

// Hands the typed characters of a field to its key handler, which may swallow one by clearing it.
class TKeyPressFilter : public QObject {
public:
    TKeyPressFilter(QObject *parent, std::function<void(QChar &)> handler) : QObject(parent), FHandler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys without text, such as the arrows, pass by untouched; Backspace and Enter usually
        // carry one control character and so do reach the handler.
        if (text.size() != 1) return false;
        QChar key = text[0];
        FHandler(key);
        // True stops the event before the field sees it. A handler that puts another character in
        // `key` changes nothing, since the event keeps its own text.
        return key.isNull();
    }

private:
    std::function<void(QChar &)> FHandler;
};
}

QWidget *Panel(QWidget *parent, const char *name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

QGroupBox *Group(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QGroupBox(caption ? Tr(caption) : QString(), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QGridLayout *Grid(QWidget *box)
{
    // The box must have a grid or no layout at all, because Qt refuses a second layout on a
    // widget.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) return grid;
    return new QGridLayout(box);
}

int NextRow(QGridLayout *grid) { return grid->count() == 0 ? 0 : grid->rowCount(); }

QLabel *Label(QWidget *parent, const char *caption, const char *name)
{
    auto *label = new QLabel(Tr(caption), parent);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

TFloatEdit *EditRow(QWidget *box, const char *caption, const char *name, const char *unit, const std::function<void()> &exit,
                    const std::function<void(QChar &)> &keyPress, TFloatEdit *edit)
{
    if (!edit) edit = new TFloatEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    QObject::connect(edit, &QLineEdit::editingFinished, edit, exit);
    edit->installEventFilter(new TKeyPressFilter(edit, keyPress));
    QGridLayout *grid = Grid(box);
    // Taken once, before the caption goes in: with the caption in row 0 of a new grid, NextRow
    // would already answer 1 and the field would land a row lower.
    const int row = NextRow(grid);
    grid->addWidget(Label(box, caption), row, 0);
    // A field that sits on another parent keeps it; the grid only places the ones of the box.
    if (edit->parentWidget() == box) grid->addWidget(edit, row, 1);
    if (unit) grid->addWidget(Label(box, unit), row, 2);
    return edit;
}

QCheckBox *Check(QWidget *parent, const char *name, const char *caption, const std::function<void()> &click)
{
    auto *check = new QCheckBox(Tr(caption), parent);
    check->setObjectName(QString::fromLatin1(name));
    // `clicked` is not emitted by setChecked, so filling the box from code leaves the handler
    // uncalled.
    if (click) QObject::connect(check, &QCheckBox::clicked, check, click);
    return check;
}

TNkSpeedButton *SpeedButton(QWidget *parent, const char *name, const char *caption, const std::function<void()> &click)
{
    auto *button = new TNkSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Tr(caption));
    QObject::connect(button, &QToolButton::clicked, button, click);
    return button;
}

TNkComboBox *Combo(QWidget *box, const char *name, const char *caption, const std::function<void()> &change)
{
    auto *combo = new TNkComboBox(box);
    combo->setObjectName(QString::fromLatin1(name));
    // Unlike a click, this also fires when code changes the index, including the first item added
    // to an empty combo (-1 to 0).
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, change);
    // Without a caption the combo gets its parent but no grid cell; placing it is left to the
    // caller.
    if (caption) {
        QGridLayout *grid = Grid(box);
        const int row = NextRow(grid);
        grid->addWidget(Label(box, caption), row, 0);
        grid->addWidget(combo, row, 1);
    }
    return combo;
}

QTableWidget *StringGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableWidget(0, 1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

}
