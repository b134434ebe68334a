// The numeric edit: bounds, wrap, integer mode, display format, typing, paste, calculator, spin.
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace test_float_edit {
QString U(const char *utf8) { return QString::fromUtf8(utf8); }

class FloatEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPrev = SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            FWarnings << text;
            return int(QMessageBox::Ok);
        });
        FEdit.show();
        FEdit.setFocus();
    }
    void TearDown() override { SetMessageHook(FPrev); }
    void TypeOverAll(const QString &keys)
    {
        FEdit.selectAll();
        QTest::keyClicks(&FEdit, keys);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&FEdit, key, modifiers); }

    TFloatEdit FEdit;
    QStringList FWarnings;
    TMessageHook FPrev;
};

TEST_F(FloatEditTest, Defaults)
{
    TFloatEdit edit;
    EXPECT_EQ(edit.Min(), 0);
    EXPECT_EQ(edit.Max(), 100);
    EXPECT_EQ(edit.Increment(), 1);
    EXPECT_EQ(edit.SpinWidth(), 14);
    EXPECT_TRUE(edit.Disable());
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

TEST_F(FloatEditTest, WriteValueClampsWrapsAndTruncates)
{
    const struct { double value; bool wrap; double expected; } cases[] = {
        {-3, false, 10}, {150, false, 100}, {150, true, 10}, {-3, true, 100}, {5, false, 50}, {5, true, 50}, {42.5, false, 42.5}};
    for (const auto &c : cases) {
        TFloatEdit edit;
        edit.WriteMax(100);
        edit.WriteValue(50);
        edit.WriteMin(10);
        edit.SetWrap(c.wrap);
        edit.WriteValue(c.value);
        EXPECT_EQ(edit.Value(), c.expected) << c.value << " wrap " << c.wrap;
    }
    TFloatEdit edit;
    edit.WriteValue(2.123456);
    EXPECT_EQ(edit.text(), QStringLiteral("2,12346"));
    edit.WriteMax(10000000);
    edit.WriteValue(1000000);
    EXPECT_EQ(edit.text(), QStringLiteral("1000000"));
    edit.WriteMin(-10);
    edit.SetInteger(true);
    edit.WriteValue(-2.7);
    EXPECT_EQ(edit.Value(), -2);
    EXPECT_EQ(edit.text(), QStringLiteral("-2"));
}

TEST_F(FloatEditTest, TypingBelowAPositiveMinKeepsTheValue)
{
    FEdit.WriteMin(10);
    FEdit.WriteValue(20);
    TypeOverAll(QStringLiteral("5"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("5"));
    EXPECT_EQ(FEdit.Value(), 20);
    QTest::keyClicks(&FEdit, QStringLiteral("0"));
    EXPECT_EQ(FEdit.Value(), 50);
    EXPECT_EQ(FEdit.text(), QStringLiteral("50"));

    // Leaving the edit shows the value in use, not a refused text.
    TypeOverAll(QStringLiteral("5"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&FEdit, &out);
    EXPECT_EQ(FEdit.text(), QStringLiteral("50"));
    EXPECT_EQ(FEdit.Value(), 50);
}

TEST_F(FloatEditTest, TypingZeroUnderAFractionalMinClamps)
{
    FEdit.WriteMin(0.2);
    FEdit.WriteValue(1);
    TypeOverAll(QStringLiteral("0"));
    EXPECT_EQ(FEdit.Value(), 0.2);
    EXPECT_EQ(FEdit.text(), QStringLiteral("0,2"));
}

TEST_F(FloatEditTest, TextFilter)
{
    TypeOverAll(QStringLiteral("3,50"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("3,50"));
    EXPECT_EQ(FEdit.Value(), 3.5);

    // Refused characters, letters among them and those that would leave an unparsable text.
    TypeOverAll(QStringLiteral("7#$%'x."));
    EXPECT_EQ(FEdit.text(), QStringLiteral("7"));
    EXPECT_EQ(FEdit.Value(), 7);

    // A lone '-' stays while Min < 0 and is removed otherwise.
    TypeOverAll(QStringLiteral("-"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("7"));
    FEdit.WriteMin(-5);
    TypeOverAll(QStringLiteral("-"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("-"));
    EXPECT_EQ(FEdit.Value(), 7);
    QTest::keyClicks(&FEdit, QStringLiteral("2"));
    EXPECT_EQ(FEdit.Value(), -2);

    // An emptied text is refilled with the value.
    FEdit.selectAll();
    Key(Qt::Key_Backspace);
    EXPECT_EQ(FEdit.text(), QStringLiteral("-2"));

    // Integer mode takes no comma.
    FEdit.SetInteger(true);
    TypeOverAll(QStringLiteral("4,5"));
    EXPECT_EQ(FEdit.text(), QStringLiteral("45"));
}

TEST_F(FloatEditTest, PasteIsFiltered)
{
    QApplication::clipboard()->setText(QStringLiteral("1a2b"));
    FEdit.selectAll();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(FEdit.text(), QStringLiteral("12"));
    EXPECT_EQ(FEdit.cursorPosition(), 2);
    EXPECT_EQ(FEdit.Value(), 12);
}

TEST_F(FloatEditTest, CalculatorAndEnter)
{
    QSignalSpy changes(&FEdit, &TFloatEdit::OnChange);
    FEdit.WriteValue(12);
    FEdit.setCursorPosition(2);
    QTest::keyClicks(&FEdit, QStringLiteral("*3"));
    ASSERT_NE(FEdit.CalculatorPopup(), nullptr);
    EXPECT_TRUE(FEdit.CalculatorPopup()->isVisible());
    EXPECT_EQ(FEdit.CalculatorText(), QStringLiteral("* 3"));
    Key(Qt::Key_Return);
    EXPECT_EQ(FEdit.Value(), 36);
    EXPECT_FALSE(FEdit.CalculatorPopup()->isVisible());
    EXPECT_EQ(changes.count(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);

    // Out of range: a warning naming the bound, the value kept.
    FEdit.WriteValue(90);
    FEdit.setCursorPosition(2);
    QTest::keyClicks(&FEdit, QStringLiteral("+20"));
    Key(Qt::Key_Return);
    ASSERT_EQ(FWarnings.size(), 1);
    EXPECT_TRUE(FWarnings.at(0).startsWith(U("Результат выходит за рамки допустимого значения (")));
    EXPECT_TRUE(FWarnings.at(0).endsWith(QStringLiteral("100)")));
    EXPECT_EQ(FEdit.Value(), 90);

    // The result is a single-precision number.
    FEdit.WriteValue(0.1);
    FEdit.setCursorPosition(3);
    QTest::keyClicks(&FEdit, QStringLiteral("+0,2"));
    Key(Qt::Key_Return);
    EXPECT_EQ(FEdit.Value(), double(0.3f));
    EXPECT_EQ(FEdit.text(), QStringLiteral("0,3"));

    // Division by zero keeps the value; another key abandons the operation.
    FEdit.setCursorPosition(1);
    QTest::keyClicks(&FEdit, QStringLiteral("/0"));
    Key(Qt::Key_Return);
    EXPECT_EQ(FEdit.Value(), double(0.3f));
    QTest::keyClicks(&FEdit, QStringLiteral("+x"));
    EXPECT_FALSE(FEdit.CalculatorPopup()->isVisible());
}

TEST_F(FloatEditTest, EscRestoresTheSavedValue)
{
    FEdit.WriteValue(5);                      // set by code: Esc goes back to the value at construction
    TypeOverAll(QStringLiteral("7"));
    EXPECT_EQ(FEdit.Value(), 7);
    Key(Qt::Key_Escape);
    EXPECT_EQ(FEdit.Value(), 0);
    TypeOverAll(QStringLiteral("8"));
    Key(Qt::Key_Return);                      // Enter saves
    TypeOverAll(QStringLiteral("9"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(FEdit.Value(), 8);
}

TEST_F(FloatEditTest, SpinClickAndDrag)
{
    QSignalSpy changes(&FEdit, &TFloatEdit::OnChange);
    FEdit.WriteValue(20);
    FEdit.MDown(Qt::LeftButton, 500);
    FEdit.udClick(true);
    EXPECT_EQ(FEdit.Value(), 21);
    FEdit.MMove(490);                          // 10 pixels up: 10 increments
    EXPECT_EQ(FEdit.Value(), 31);
    FEdit.udClick(false);                      // ignored while dragging
    EXPECT_EQ(FEdit.Value(), 31);
    EXPECT_EQ(changes.count(), 0);
    FEdit.MUp(Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QObject *>(), FEdit.SpinButton());

    // Dragging across a bound with wrap goes on smoothly from the other bound.
    FEdit.SetWrap(true);
    FEdit.WriteValue(98);
    FEdit.MDown(Qt::LeftButton, 500);
    FEdit.MMove(495);                          // 103 wraps to Min ...
    EXPECT_EQ(FEdit.Value(), 0);
    FEdit.MMove(493);                          // ... and 105 continues as 5, one range lower
    EXPECT_EQ(FEdit.Value(), 5);
    FEdit.MUp(Qt::LeftButton);
}

TEST_F(FloatEditTest, TypingRaisesOnChangeOnlyWhenNotDisabled)
{
    QSignalSpy changes(&FEdit, &TFloatEdit::OnChange);
    TypeOverAll(QStringLiteral("12"));
    EXPECT_EQ(changes.count(), 0);
    FEdit.SetDisable(false);
    TypeOverAll(QStringLiteral("3"));
    EXPECT_GT(changes.count(), 0);
}

// The room size of a new project (0 to 10000000): "-3000" typed over 5000 once became 30005000,
// taken as the bound without a word.
TEST_F(FloatEditTest, ATypedNumberOutOfRangeIsRefusedWithTheBoundsWarning)
{
    const QString warning = U("Результат выходит за рамки допустимого значения (");
    // Typed over the whole text of 5000 (clamped into the field's range first).
    const struct {
        double min, max;
        bool wrap;
        const char *typed;
        double value;          // after typing
        const char *bound;     // the end of the warning; null: no warning
    } cases[] = {{0, 10000000, false, "-3000", 3000, "(0)"},          // the sign refused, the digits taken
                 {0, 10000000, false, "99999999", 9999999, "(10000000)"},
                 {0, 10000000, false, "12000", 12000, nullptr},
                 {-10, 10, false, "-50", -5, "(-10)"},
                 {-10, 10, false, "-7", -7, nullptr},
                 {0, 100, false, "150", 15, "(100)"},
                 {10, 100, false, "5", 100, nullptr},             // may be the start of 50
                 {0, 359, true, "400", 0, nullptr}};              // a wrapping field takes it round
    for (const auto &c : cases) {
        FWarnings.clear();
        FEdit.WriteMin(c.min);
        FEdit.WriteMax(c.max);
        FEdit.SetWrap(c.wrap);
        FEdit.WriteValue(std::clamp(5000.0, c.min, c.max));
        TypeOverAll(QString::fromLatin1(c.typed));
        EXPECT_EQ(FEdit.Value(), c.value) << c.typed;
        if (!c.bound) {
            EXPECT_TRUE(FWarnings.isEmpty()) << c.typed;
            continue;
        }
        ASSERT_EQ(FWarnings.size(), 1) << c.typed;
        EXPECT_TRUE(FWarnings.first().startsWith(warning)) << c.typed;
        EXPECT_TRUE(FWarnings.first().endsWith(QString::fromLatin1(c.bound))) << c.typed << " " << FWarnings.first().toStdString();
        // The text shows the value in use, never the refused number.
        EXPECT_EQ(FEdit.text(), QString::number(c.value, 'g', 10)) << c.typed;
    }
    FEdit.SetWrap(false);
}

} // namespace test_float_edit
