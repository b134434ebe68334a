/*
 * Builds two alike groups, each a check box with a size edit, and reports user changes in them
 * through a single callback that gets the changed control as sender. Clicks arrive by signal
 * connections made in SetOnChange, while Enter and loss of focus are caught by an event filter
 * installed in the constructor. Until a handler is set, nothing is reported.
 */
#include "cupboard/ui/FrameMatCupboardVerticals.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Hands the check box and the edit back through the reference parameters; the group owns both as
// their Qt parent.
QGroupBox *VerticalGroup(QWidget *parent, const char *name, const char *check, const char *boxName, QCheckBox *&box,
                         const char *edit, TFloatEdit *&size)
{
    auto *group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(group);
    box = new QCheckBox(TranslateText(QString::fromUtf8(check)), group);
    box->setObjectName(QString::fromLatin1(boxName));
    grid->addWidget(box, 0, 0, 1, 3);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Размер")), group), 1, 0);
    size = new TFloatEdit(group);
    size->setObjectName(QString::fromLatin1(edit));
    grid->addWidget(size, 1, 1);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("мм")), group), 1, 2);
    return group;
}
}

TFrameMatCupboardVerticals::TFrameMatCupboardVerticals(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardVerticals"));
    auto *layout = new QVBoxLayout(this);
    GroupBox1 = VerticalGroup(this, "GroupBox1", "Левая", "cbIsLeft", cbIsLeft, "feSizeLeft", feSizeLeft);
    GroupBox2 = VerticalGroup(this, "GroupBox2", "Правая", "cbIsRight", cbIsRight, "feSizeRight", feSizeRight);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch(1);
    // Both edits share the key handler.
    for (TFloatEdit *e : {feSizeLeft, feSizeRight}) e->installEventFilter(this);
}

void TFrameMatCupboardVerticals::SetOnChange(std::function<void(QObject *sender)> handler)
{
    FOnChange = std::move(handler);
    // Leaving either edit and clicking either box call it too.
    for (QCheckBox *box : {cbIsRight, cbIsLeft}) {
        // Drops the earlier connection first; otherwise a second SetOnChange would make one click
        // call the handler twice.
        disconnect(box, &QCheckBox::clicked, this, nullptr);
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (FOnChange) FOnChange(box);
        });
    }
}

void TFrameMatCupboardVerticals::feSizeLeftKeyPress(QObject *sender, int key)
{
    // Qt tells the main Return key from the keypad's Enter, so both are tested.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FOnChange) FOnChange(sender);
}

bool TFrameMatCupboardVerticals::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the edit handles the event, and the event is then passed on, so the
    // edit still gets its key press or focus change.
    if (watched == feSizeLeft || watched == feSizeRight) {
        if (event->type() == QEvent::KeyPress) feSizeLeftKeyPress(watched, static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::FocusOut && FOnChange) FOnChange(watched);
    }
    return QWidget::eventFilter(watched, event);
}
