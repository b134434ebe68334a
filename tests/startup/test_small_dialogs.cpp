// The small dialogs: the import form keeping the proportions of the sizes it opened with, and
// the caption editor's alignment and font.
#include "startup/ui/SmallDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
void Open(TFImportForm &form, const char *h, const char *w, const char *d)
{
    form.hide();
    form.Edit2->setText(QString::fromLatin1(h));
    form.Edit3->setText(QString::fromLatin1(w));
    form.Edit4->setText(QString::fromLatin1(d));
    form.show();
}

void Type(QLineEdit *edit, const char *text)
{
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}
}

TEST(ImportForm, SizesFollowTheFactorAgainstTheOpeningSizes)
{
    TFImportForm form;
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
    QTest::mouseClick(memo.findChild<QToolButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    EXPECT_TRUE(memo.Saved());
    EXPECT_FALSE(memo.isVisible());
}
