/*
 * Builds the Boolean operation page and turns presses in the 3D view into its two operands. A
 * chooser button that is down arms one slot; PickObject fills that slot through PickTopLevel and
 * releases the button. UpdateOK opens OK once both slots hold an object, and btnOKClick hands them
 * with the chosen Operation to BooleanObjects and passes the result to Insert. The scene is
 * reached solely through the host's callbacks.
 */
#include "modelling/ui/BoolFrame.h"

#include "framework/Translate.h"
#include "modelling/BoolOperation.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfBoolOps::TfBoolOps(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fBoolOps1"));
    auto *column = new QVBoxLayout(this);
    const QString choose = TranslateText(QStringLiteral("Выбрать"));
    const auto chooser = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        column->addWidget(b);
        return b;
    };
    btnChooseA = chooser("btnChooseA", choose + QStringLiteral(" A"));
    btnChooseB = chooser("btnChooseB", choose + QStringLiteral(" B"));
    // The clicked signal carries the new state and comes from the user's click, not from
    // setChecked, so the handlers can set both buttons without calling each other. A click on a
    // button that is already down just releases it and cancels the pick.
    connect(btnChooseA, &QToolButton::clicked, this, [this](bool down) {
        if (down) btnChooseAClick();
    });
    connect(btnChooseB, &QToolButton::clicked, this, [this](bool down) {
        if (down) btnChooseBClick();
    });
    RadioGroup1 = new QGroupBox(TranslateText(QStringLiteral(" Операция ")), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *radios = new QVBoxLayout(RadioGroup1);
    const auto radio = [&](const char *name, const char *word, const char *suffix, BoolOpKind kind) {
        auto *r = new QRadioButton(TranslateText(QString::fromUtf8(word)) + QString::fromLatin1(suffix), RadioGroup1);
        r->setObjectName(QString::fromLatin1(name));
        radios->addWidget(r);
        // The kind is captured by value because the lambda outlives this constructor's locals.
        connect(r, &QRadioButton::clicked, this, [this, kind] { Operation = kind; });
        return r;
    };
    rbBO_OR = radio("rbBO_OR", "Объединение", " A+B", BoolOpKind::BO_OR);
    rbBO_AND = radio("rbBO_AND", "Пересечение", " A*B", BoolOpKind::BO_AND);
    rbBO_DIFF = radio("rbBO_DIFF", "Вычитание", " A-B", BoolOpKind::BO_DIFF);
    // setChecked sends no clicked signal, so this mark has to agree with the initial value of
    // Operation, BO_OR.
    rbBO_OR->setChecked(true);
    column->addWidget(RadioGroup1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    column->addWidget(btnOK);
    column->addStretch(1);
    UpdateOK();
}

void TfBoolOps::btnChooseAClick()
{
    btnChooseB->setChecked(false);
    btnChooseA->setChecked(true);
}

void TfBoolOps::btnChooseBClick()
{
    btnChooseA->setChecked(false);
    btnChooseB->setChecked(true);
}

void TfBoolOps::PickObject(int button, int x, int y)
{
    if (button != 0 || !PickTopLevel) return;
    // A press over empty space gives no object: the chooser stays down for another try and the
    // slot keeps what it held before.
    for (auto [chooser, object] : {std::pair{btnChooseA, &FObjectA}, std::pair{btnChooseB, &FObjectB}}) {
        if (!chooser->isChecked()) continue;
        if (std::optional<shkaf> picked = PickTopLevel(x, y)) {
            *object = std::move(picked);
            chooser->setChecked(false);
        }
    }
    UpdateOK();
}

// The operation needs both objects.
void TfBoolOps::UpdateOK() { btnOK->setEnabled(FObjectA && FObjectB); }

void TfBoolOps::btnOKClick()
{
    // The slots are tested here too, since this public method can be called without the button;
    // both are dereferenced below.
    if (!FObjectA || !FObjectB) return;
    bool ok = false;
    const MessageSink show = [this](const QString &text) {
        if (ShowMessage) ShowMessage(text);
    };
    if (const std::optional<shkaf> result = BooleanObjects(*FObjectA, *FObjectB, Operation, ok, show); result && Insert)
        Insert(*result);
    // The render is asked for even when the operation gave no result.
    if (Render) Render();
}
