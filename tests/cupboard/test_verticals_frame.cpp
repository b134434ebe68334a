// The fillers frame of the cabinet page: Enter in either size, leaving it and a click of either
// box call the page's handler once each; without a handler nothing happens.
#include "CupboardTestUtil.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/ui/FrameMatCupboardVerticals.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QTest>
#include <gtest/gtest.h>

namespace test_verticals_frame {

TEST(VerticalsFrame, EnterInASizeCallsTheHandlerOnce)
{
    EnsureTestApplication<QApplication>("test_cupboard_frames");
    TFrameMatCupboardVerticals frame;
    frame.show();
    // No handler yet: Enter and a click change nothing and call nobody.
    QTest::keyClick(frame.feSizeLeft, Qt::Key_Return);
    frame.cbIsLeft->click();
    std::vector<QObject *> calls;
    frame.SetOnChange([&](QObject *sender) { calls.push_back(sender); });
    const struct {
        TFloatEdit *edit;
        Qt::Key key;
        std::size_t calls;
    } keys[] = {{frame.feSizeLeft, Qt::Key_Return, 1}, {frame.feSizeRight, Qt::Key_Enter, 1}, {frame.feSizeLeft, Qt::Key_A, 0}};
    for (const auto &k : keys) {
        calls.clear();
        QTest::keyClick(k.edit, k.key);
        EXPECT_EQ(calls.size(), k.calls) << k.edit->objectName().toStdString() << " " << k.key;
        if (!calls.empty()) {
            EXPECT_EQ(calls.front(), k.edit);
        }
    }
    calls.clear();
    frame.cbIsRight->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), frame.cbIsRight);
    // Giving the handler again keeps one call a click.
    frame.SetOnChange([&](QObject *sender) { calls.push_back(sender); });
    calls.clear();
    frame.cbIsLeft->click();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(frame.cbIsLeft->text(), QStringLiteral("Левая"));
    EXPECT_EQ(frame.cbIsRight->text(), QStringLiteral("Правая"));
}

}
