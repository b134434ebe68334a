// The small dialogs: the import form keeping the proportions of the sizes it opened with, the
// caption editor's alignment and font, the overflow report and the two progress windows.
#include "startup/ui/SmallDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Drives each small dialog through its own widgets and handlers and checks what those widgets then
// show. The import form's cases share one form, so each starts with Open, which hides the form,
// fills in the three sizes and shows it again. The sizes standing at that show are what later
// edits are measured against, and filling them in while the form is visible would count as edits
// and rescale the other fields. The windows of the other tests are built fresh in each test, and
// their steps run in order on the state left by the step before.
void Open(TFImportForm &form, const char *h, const char *w, const char *d)
{
    form.hide();
    form.Edit2->setText(QString::fromLatin1(h));
    form.Edit3->setText(QString::fromLatin1(w));
    form.Edit4->setText(QString::fromLatin1(d));
    form.show();
}

// Selecting everything first makes the first key replace the old text instead of adding to it. The
// keys arrive one by one, so typing 2000 takes the field through 2, 20 and 200.
void Type(QLineEdit *edit, const char *text)
{
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}
}

TEST(ImportForm, SizesFollowTheFactorAgainstTheOpeningSizes)
{
    TFImportForm form;
    // The edit index picks the field that changes: 0 is Edit2, 1 is Edit3, 2 is Edit4. In the
    // first row 2000 against 1000 gives a factor of 2, so 500 and 300 become 1000 and 600.
    const struct {
        const char *opened[3];
        int edit;
        const char *typed;
        const char *expected[3];
    } cases[] = {
        {{"1000", "500", "300"}, 0, "2000", {"2000", "1000", "600"}},
        {{"1000", "1000", "1000"}, 0, "333", {"333", "333", "333"}},
        // The factor is against the opening size: 1500 / 500 after 2000 in the height.
        {{"2000", "1000", "600"}, 1, "1500", {"3000", "1500", "900"}},
        // Not a whole number: the others stay.
        {{"1000", "500", "300"}, 2, "3x", {"1000", "500", "3x"}},
        // Opened at 0: no factor, the others stay.
        {{"0", "500", "300"}, 0, "700", {"700", "500", "300"}},
    };
    for (const auto &c : cases) {
        Open(form, c.opened[0], c.opened[1], c.opened[2]);
        QLineEdit *edits[3] = {form.Edit2, form.Edit3, form.Edit4};
        // Setting the text in one go gives the form a single change to the whole number, without
        // the partial numbers that typed keys would pass through.
        edits[c.edit]->setText(QString::fromLatin1(c.typed));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(edits[i]->text(), QString::fromLatin1(c.expected[i])) << c.typed << " " << i;
    }
    // Without the proportions only the typed size changes.
    Open(form, "1000", "500", "300");
    form.cbSaveSizes->setChecked(false);
    Type(form.Edit2, "2000");
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("500"));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("300"));
}

TEST(CaptionEditor, ShowsItsAlignmentAndKeepsTheFontWhenTheChoiceIsCancelled)
{
    TTEditMemo memo;
    memo.SetAlignment(Qt::AlignRight);
    memo.show();
    EXPECT_TRUE(memo.TextRight->isChecked());
    EXPECT_FALSE(memo.TextLeft->isChecked());
    QTest::mouseClick(memo.TextCenter, Qt::LeftButton);
    EXPECT_EQ(memo.Alignment(), Qt::AlignHCenter);

    const QFont before = memo.Memo1->font();
    // The replaced chooser answers in place of a font dialog: false means cancelled, and true
    // means the font it changed through the reference is to be applied.
    memo.ChooseFont = [](QFont &) { return false; };
    memo.SpeedButton3Click();
    EXPECT_EQ(memo.Memo1->font(), before);
    memo.ChooseFont = [](QFont &font) {
        font.setPointSize(31);
        return true;
    };
    memo.SpeedButton3Click();
    EXPECT_EQ(memo.Memo1->font().pointSize(), 31);

    EXPECT_FALSE(memo.Saved());
    QTest::mouseClick(memo.findChild<QToolButton *>(QStringLiteral("btnSaveText")), Qt::LeftButton);
    EXPECT_TRUE(memo.Saved());
    EXPECT_FALSE(memo.isVisible());
}

TEST(OverflowReport, ShowsItsTwoLinesUntilOk)
{
    TFormError form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("  Переполнение !"));
    bool seen = false;
    // Report returns only after the form is closed, so the answer has to be queued before the
    // call. The timer fires once the form's event loop runs, notes what is shown and clicks OK.
    QTimer::singleShot(0, &form, [&] {
        seen = form.isVisible() && form.Label1->text() == QStringLiteral("first") && form.Label2->text() == QStringLiteral("second");
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    form.Report(QStringLiteral("first"), QStringLiteral("second"));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

TEST(ProgressWindows, LoadingGaugeAndMaterialGaugeCountToTheirEnd)
{
    TProgress2 loading;
    EXPECT_EQ(loading.windowTitle(), QStringLiteral("Загрузка"));
    EXPECT_EQ(loading.ProgressBar->maximum(), 100);
    EXPECT_TRUE(loading.windowFlags() & Qt::WindowStaysOnTopHint);

    TMaterialAddProgressDlg adding;
    EXPECT_FALSE(adding.windowFlags() & Qt::WindowCloseButtonHint);
    // Steps past the count stay at the end: five steps of 3 show 3. A count of 0 gets a maximum of
    // 1, since a Qt bar with both ends at 0 shows a busy indicator, and a single step then fills
    // it.
    const struct {
        int count, steps, maximum, value;
    } cases[] = {{3, 2, 3, 2}, {3, 5, 3, 3}, {0, 1, 1, 1}};
    for (const auto &c : cases) {
        adding.Start(QStringLiteral("Textures"), c.count);
        EXPECT_TRUE(adding.isVisible());
        EXPECT_EQ(adding.windowTitle(), QStringLiteral("Textures"));
        for (int i = 0; i < c.steps; ++i) adding.Step();
        EXPECT_EQ(adding.Progress->maximum(), c.maximum) << c.count;
        EXPECT_EQ(adding.Progress->value(), c.value) << c.count;
        adding.Finish();
        EXPECT_FALSE(adding.isVisible());
    }
}
