/*
 * A numeric field keeps two things in step: the text being edited and FValue, the number in use.
 * Keys pass through keyPressEvent and KeyPress, which either feed the calculator or note the key
 * in FLastKey and let the line edit insert it; the resulting textChanged runs Change, which
 * filters the text and has TextToValue parse it. Spin button steps, drags and calculator results
 * go the other way, through WriteValue, which bounds the number and rewrites the text. That
 * rewrite runs Change again, so these methods must tolerate being re-entered.
 */
#include "controls/ui/FloatEdit.h"

#include "controls/ui/MessageBox.h"
#include "framework/NumberFormat.h"
#include "startup/Translation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>
#include <limits>

namespace {
constexpr char KeyBackspace = 8, KeyEnter = 13, KeyEscape = 27, KeyCopy = 3, KeyPaste = 22;

// Drops the fraction towards zero (3.9 gives 3, -3.9 gives -3) and limits the result to the 32-bit
// range.
double Truncate(double v)
{
    const double t = std::trunc(v);
    if (t > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (t < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return t;
}

QString Shown(double v) { return NumberFormat::FormatFloat(v, 5); }     // "0.#####"
QString General(double v) { return NumberFormat::FloatToStr(v); }
}

// ---------------------------------------------------------------- spin button

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TSpinButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    const int half = height() / 2;
    for (int i = 0; i < 2; ++i) {
        // The lower half takes the odd pixel: a height of 21 gives 10 above and 11 below.
        opt.rect = QRect(0, i * half, width(), i ? height() - half : half);
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
        style()->drawPrimitive(i ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp, &opt, &p, this);
    }
}

void TSpinButton::mousePressEvent(QMouseEvent *event)
{
    // MouseDown goes out before Click, so the edit records the start of a possible drag first and
    // then makes the step. The y is global because a drag usually leaves this small widget.
    const int y = int(event->globalPosition().y());
    emit MouseDown(event->button(), y);
    if (event->button() == Qt::LeftButton) emit Click(event->position().y() < height() / 2.0);
}

void TSpinButton::mouseMoveEvent(QMouseEvent *event) { emit MouseMove(int(event->globalPosition().y())); }

void TSpinButton::mouseReleaseEvent(QMouseEvent *event) { emit MouseUp(event->button()); }

// ---------------------------------------------------------------- edit

TFloatEdit::TFloatEdit(QWidget *parent) : QLineEdit(parent)
{
    FSpin = new TSpinButton(this);
    connect(FSpin, &TSpinButton::Click, this, &TFloatEdit::udClick);
    connect(FSpin, &TSpinButton::MouseDown, this, &TFloatEdit::MDown);
    connect(FSpin, &TSpinButton::MouseMove, this, &TFloatEdit::MMove);
    connect(FSpin, &TSpinButton::MouseUp, this, &TFloatEdit::MUp);
    connect(this, &QLineEdit::textChanged, this, &TFloatEdit::Change);
    // PlaceSpin, called from here, uses FSpin, so the button has to exist by now.
    SetSpinWidth(FSpinWidth);
    FSavedForEsc = FValue;
    WriteValue(FValue);
}

TFloatEdit::~TFloatEdit()
{
    // Cut first, so that no text change during destruction can call Change on a partly destroyed
    // edit. The pop-up is a window without a parent, so it is deleted by hand.
    disconnect(this, &QLineEdit::textChanged, this, &TFloatEdit::Change);
    delete FPopup;
}

void TFloatEdit::WriteValue(double v)
{
    // With Min 10, the 5 typed on the way to 50 leaves FValue alone and the text as typed.
    if (v < FMin && v > 0 && FMin > 0) return;   // maybe the first digits of a valid number
    FValue = v;
    // Written as a negated comparison so that a value that is no number also lands here and
    // becomes a bound.
    if (!(FValue <= FMax)) {
        FValue = FMax;
        if (FWrap) {
            FValue = FMin;
            // Wrapping jumps to the opposite bound and moves the drag base by the whole range, so
            // a running drag continues from there. With 0 to 360, base 350 and increment 1, 11
            // pixels up give 361, which becomes 0 with base -10; the 12th pixel then gives 2.
            FDragBase -= FMax - FMin;
        }
    }
    if (FValue < FMin) {
        FValue = FMin;
        if (FWrap) {
            FValue = FMax;
            FDragBase += FMax - FMin;
        }
    }
    if (FInteger) FValue = Truncate(FValue);
    // If the text differs, setText runs Change before it returns, and with FDisable off OnChange
    // is raised from there.
    setText(Shown(FValue));
}

void TFloatEdit::WriteMin(double value)
{
    // The current value is written again so that it moves inside the new bound. Min must not
    // exceed Max, even between two calls: to move the range up, set Max first.
    FMin = FInteger ? Truncate(value) : value;
    WriteValue(FValue);
}

void TFloatEdit::WriteMax(double value)
{
    FMax = FInteger ? Truncate(value) : value;
    WriteValue(FValue);
}

void TFloatEdit::SetIncrement(double value) { FIncrement = FInteger ? Truncate(value) : value; }

void TFloatEdit::SetInteger(bool on)
{
    // Only the numbers are truncated here; the text follows at the next WriteValue or when the
    // field loses focus.
    if (on && !FInteger) {
        FMin = Truncate(FMin);
        FMax = Truncate(FMax);
        FValue = Truncate(FValue);
        FIncrement = Truncate(FIncrement);
    }
    FInteger = on;
}

void TFloatEdit::SetSpinWidth(int width)
{
    FSpinWidth = width;
    // The right margin keeps the text from running under the spin button.
    setTextMargins(0, 0, width, 0);
    PlaceSpin();
}

void TFloatEdit::PlaceSpin()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    FSpin->setGeometry(width() - frame - FSpinWidth, frame, FSpinWidth, height() - 2 * frame);
}

void TFloatEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    PlaceSpin();
}

void TFloatEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) FSpin->setEnabled(isEnabled());
}

bool TFloatEdit::Accepted(char key)
{
    // '#', '$', '%' and the apostrophe are not accepted: they would leave a text that never parses.
    return (key >= '0' && key <= '9') || key == ',' || key == '-' || key == KeyBackspace || key == KeyEnter ||
           key == KeyEscape || key == KeyCopy || key == KeyPaste;
}

void TFloatEdit::TextToValue()
{
    const QString t = text();
    // Unfinished entries such as "12," or "-" keep the last value until more is typed.
    if (t.isEmpty() || t.endsWith(QLatin1Char(',')) || t == QStringLiteral("-")) return;
    double parsed = 0;
    if (!NumberFormat::TryParseFloat(t, parsed)) return;
    if (parsed == FValue) return;                                   // "3,50" stays as typed
    if (parsed == 0 && t.startsWith(QLatin1Char('-'))) return;      // "-0", "-0,0" too
    // A typed number beyond a bound that more keys cannot bring back is refused with the
    // bound's warning (a positive number below a positive Min may be the start of one; a
    // wrapping field takes it round).
    const bool above = parsed > FMax, below = parsed < FMin && parsed < 0;
    if (!FWrap && (above || below)) {
        // Cleared before setText so that the Change it triggers does not parse again. With Max
        // 100, a third key turning "50" into "500" puts "50" back and then warns about 100.
        FLastKey = 0;
        setText(Shown(FValue));
        ShowRangeWarning(RangeWarning(above ? FMax : FMin));
        return;
    }
    WriteValue(parsed);
}

QString TFloatEdit::RangeWarning(double bound)
{
    return TranslateText("Результат выходит за рамки допустимого значения (") + General(bound) + QLatin1Char(')');
}

// Works on the whole text, so pasted text is filtered like typed text: "1a,2,5" becomes "1,25" in
// a field with fractions. Characters dropped to the left of the caret pull it back by one, here
// from 6 to 4.
void TFloatEdit::Change()
{
    const QString t = text();
    int caret = cursorPosition();
    QString rebuilt;
    bool comma = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // The range test comes first because narrowing a larger code to char could turn it into an
        // accepted key.
        bool keep = c.unicode() < 128 && Accepted(char(c.unicode())) && c.isPrint();
        if (keep && c == QLatin1Char('-')) keep = i == 0 && FMin < 0;
        if (keep && c == QLatin1Char(',')) {
            keep = !comma && !FInteger;
            comma = true;
        }
        if (keep) rebuilt += c;
        else if (i < caret) --caret;
    }
    // The field cannot be left empty: when nothing survives the filter, the value in use is shown
    // again.
    if (rebuilt.isEmpty()) rebuilt = General(FValue);
    // This runs a nested Change on the filtered text, which parses it and clears FLastKey, so the
    // outer call skips its own parse.
    if (rebuilt != t) setText(rebuilt);
    // After a comma the parse waits for the next key, and with FLastKey at 0 the value is not
    // taken from the text.
    if (FLastKey != 0 && FLastKey != ',') TextToValue();
    if (FValue < FMin) {
        FValue = FMin;
        setText(General(FMin));
    } else if (FValue > FMax) {
        FValue = FMax;
        setText(General(FMax));
    }
    if (!FDisable) emit OnChange(this);
    // setText moves the caret to the end, so it is put back where the user was typing.
    setCursorPosition(std::max(0, caret));
    FLastKey = 0;
}

void TFloatEdit::keyPressEvent(QKeyEvent *event)
{
    char key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = KeyEnter;
    else if (event->key() == Qt::Key_Escape) key = KeyEscape;
    else if (event->key() == Qt::Key_Backspace) key = KeyBackspace;
    else if (event->matches(QKeySequence::Copy)) key = KeyCopy;
    else if (event->matches(QKeySequence::Paste)) key = KeyPaste;
    else if (event->text().size() == 1 && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = event->text().at(0);
        // The -1 is not zero, so such a letter reaches KeyPress and is refused there; a zero would
        // hand it to the line edit.
        key = c.unicode() < 128 ? char(c.unicode()) : char(-1);   // other letters are never accepted
    }
    if (key == 0) {               // caret movement, Delete and other editing keys
        QLineEdit::keyPressEvent(event);
        return;
    }
    KeyPress(event, key);
}

void TFloatEdit::KeyPress(QKeyEvent *event, char key)
{
    // Made before any other branch, because the code below asks FPopup for its visibility without
    // a null check.
    if (!FPopup) {
        FPopup = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        FPopup->setAttribute(Qt::WA_ShowWithoutActivating);
        auto *layout = new QHBoxLayout(FPopup);
        layout->setContentsMargins(0, 0, 0, 0);
        FPopupPanel = new QLabel(FPopup);
        FPopupPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FPopupPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
        FPopupPanel->setAutoFillBackground(true);
        FPopupPanel->setFont(font());
        layout->addWidget(FPopupPanel);
    }
    const QString t = text();
    if ((key == '-' && t.contains(QLatin1Char('-'))) || (key == ',' && t.contains(QLatin1Char(',')) && t.indexOf(QLatin1Char(',')) != 1)) {
        QLineEdit::keyPressEvent(event);   // the text filter drops the duplicate
        return;
    }
    // Typing replaces a selection, so its start counts as the caret: '-' over fully selected text
    // is a sign, not a subtraction.
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    if (key == '*' || key == '/' || key == '+' || (key == '-' && caret != 0)) {
        // An operator typed while the pop-up is open replaces the pending one and starts the
        // operand afresh.
        FOperation = key == '*' ? opMultiply : key == '/' ? opDivide : key == '+' ? opAdd : opSubtract;
        FOperand.clear();
        ShowPopup();
        return;
    }
    // A sign where no negative number fits: the field says so instead of dropping the key.
    if (key == '-' && FMin >= 0) {
        ShowRangeWarning(RangeWarning(FMin));
        return;
    }
    // While the pop-up is open, digits and one comma go to the operand and the field's text stays.
    // Other keys, Escape and Backspace among them, just close it. From 10, the keys '*', '2',
    // Enter give 20.
    if (FPopup->isVisible() && key != KeyEnter) {
        if (key >= '0' && key <= '9') FOperand += QLatin1Char(key);
        else if (key == ',' && !FOperand.contains(QLatin1Char(','))) FOperand += QLatin1Char(',');
        else {
            FPopup->hide();
            return;
        }
        ShowPopup();
        return;
    }
    if (key == KeyEnter && FPopup->isVisible()) {
        ApplyCalculator();
        return;
    }
    if (!Accepted(key)) return;
    // Set before the event goes to the line edit, since Change runs inside that call and reads it.
    FLastKey = key;
    if (key == KeyEscape) {
        // Returns to the value last stored by Enter or the spin button.
        WriteValue(FSavedForEsc);
        FOperation = opNone;
        ClosePopup();
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == KeyEnter) {
        FSavedForEsc = FValue;
        // FDisable is lifted for the duration of the notification, so a handler that writes a new
        // value here raises OnChange again. With FDisable already off, typing has reported its
        // changes and Enter adds no signal.
        if (FDisable) {
            FDisable = false;
            QLineEdit::keyPressEvent(event);
            emit OnChange(this);
            FDisable = true;
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TFloatEdit::ShowPopup()
{
    // Indexed by FOperation, so the order must match TOperation.
    static const char *const prefixes[] = {"", "* ", "/ ", "+ ", "- "};
    FPopupPanel->setText(QString::fromLatin1(prefixes[FOperation]) + FOperand);
    FPopup->resize(width(), height());
    FPopup->move(mapToGlobal(QPoint(0, height())));
    if (!FPopup->isVisible()) {
        FPopup->show();
        // Focus stays with the edit, which collects the operand's keys.
        setFocus();
    }
}

void TFloatEdit::ClosePopup()
{
    if (FPopup) FPopup->hide();
}

QString TFloatEdit::CalculatorText() const { return FPopupPanel ? FPopupPanel->text() : QString(); }

// Combines FValue with the typed operand. FSavedForEsc is left alone, so Escape can still undo the
// result.
void TFloatEdit::ApplyCalculator()
{
    ClosePopup();
    // A trailing comma is dropped, so "2," counts as 2.
    if (FOperand.endsWith(QLatin1Char(','))) FOperand.chop(1);
    double operand = 0;
    if (FOperand.isEmpty() || !NumberFormat::TryParseFloat(FOperand, operand)) return;
    double result = FValue;
    switch (FOperation) {
    case opMultiply: result = FValue * operand; break;
    // Dividing by zero keeps the current value.
    case opDivide: result = operand == 0 ? FValue : FValue / operand; break;
    case opAdd: result = FValue + operand; break;
    case opSubtract: result = FValue - operand; break;
    case opNone: break;
    }
    // Passing through float leaves about seven significant digits: 16777216 + 1 stays 16777216.
    result = double(float(result));
    // A result out of range is refused, not clamped: 60 * 2 with Max 100 warns and keeps 60. In
    // integer mode WriteValue truncates, so 7 / 2 gives 3.
    if (CheckRange(result)) WriteValue(result);
}

bool TFloatEdit::CheckRange(double value)
{
    if (value >= FMin && value <= FMax) return true;
    // A value that is no number is refused with the bound it overshoots the most.
    ShowRangeWarning(RangeWarning(value < FMin ? FMin : FMax));
    return false;
}

void TFloatEdit::ShowRangeWarning(const QString &text)
{
    ShowMessage(this, QMessageBox::Warning, TranslateText("Внимание"), text);
}

void TFloatEdit::focusOutEvent(QFocusEvent *event)
{
    ClosePopup();
    // Show the value in use: a typed text that was refused (below Min, say) must not stay.
    if (text() != Shown(FValue)) {
        double parsed = 0;
        // Done before the base handler, which emits editingFinished, so listeners find the
        // corrected text. A different spelling of the same number is kept.
        if (!NumberFormat::TryParseFloat(text(), parsed) || parsed != FValue) setText(Shown(FValue));
    }
    QLineEdit::focusOutEvent(event);
}

void TFloatEdit::udClick(bool up)
{
    if (FDragged) return;
    WriteValue(up ? FValue + FIncrement : FValue - FIncrement);
    FSavedForEsc = FValue;
    // The press has already stored the old value as drag base; a drag that follows must start from
    // the stepped one.
    FDragBase = FValue;
}

void TFloatEdit::MDown(Qt::MouseButton button, int y)
{
    ClosePopup();
    if (button != Qt::LeftButton) return;
    FPressed = true;
    FPressY = y;
    FSavedForEsc = FValue;
    FDragBase = FValue;
}

void TFloatEdit::MMove(int y)
{
    if (!FPressed) return;
    // Measured from the press point, not added up move by move. Screen y grows downwards, so up is
    // positive: pressed at 200 with base 10 and increment 0.5, y 190 gives 15.
    WriteValue((FPressY - y) * FIncrement + FDragBase);
    FSavedForEsc = FValue;
    // Override cursors stack, so one is pushed per drag, to match the single restore in MUp.
    if (!FDragged) QApplication::setOverrideCursor(Qt::SizeVerCursor);
    FDragged = true;
}

void TFloatEdit::MUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton) return;
    if (FDragged) QApplication::restoreOverrideCursor();
    FPressed = FDragged = false;
    // With FDisable on, the whole press, click or drag, is reported once here; with it off, Change
    // has reported the steps along the way.
    if (FDisable) {
        FDisable = false;
        emit OnChange(FSpin);
        FDisable = true;
    }
}
