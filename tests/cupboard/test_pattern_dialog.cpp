// The pattern dialog driven by mouse: its two modes, the nested check boxes, adding, choosing,
// deleting and a new preview picture.
#include "CupboardFixture.h"

#include "cupboard/ui/FormPatternCupboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace test_pattern_dialog {

// Each test gets a shown form with an empty pattern list and one cabinet to make patterns from.
// Tests reach into the form's lists and buttons directly but act through mouse events, so the
// form's own handlers run. Patterns added straight to FPatterns bypass the form, and its list
// shows them only after Refresh or a change of mode.
class PatternDialog : public CupboardFixture {
protected:
    static void SetUpTestSuite()
    {
        // Widgets need a QApplication before the first of them is made, and one serves the whole
        // suite.
        EnsureTestApplication<QApplication>("test_cupboard_frames");
    }
    void SetUp() override
    {
        CupboardFixture::SetUp();
        cabinet = NewCupboard(GroupKey());
        form = std::make_unique<TFormPatternCupboard>();
        // Errors are collected here so that a test can count them and no message waits for an
        // answer.
        form->ShowError = [this](const QString &text) { errors << text; };
        form->show();
    }
    void TearDown() override
    {
        // The form may point at the cabinet through FCupboard and its callbacks refer to this
        // fixture, so it goes before the base class clears up.
        form.reset();
        CupboardFixture::TearDown();
    }
    void ClickItem(int row, bool twice = false)
    {
        QListWidget *list = form->ListPatterns;
        // List items are not widgets. The click goes to the viewport, whose coordinates
        // visualItemRect uses.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // The double click follows a single one on the same row, so the row is already current
        // when it arrives.
        if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // On the box's square (a wide box's middle may lie past its caption).
    static void ClickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    std::vector<QCheckBox *> Boxes() const
    {
        return {form->cbGabarits, form->cbArrange, form->cbMaterial, form->cbSections,
                form->cbFronts,   form->cbName,    form->cbImport};
    }

    TCupboard *cabinet = nullptr;
    std::unique_ptr<TFormPatternCupboard> form;
    QStringList errors;
};

TEST_F(PatternDialog, AnEmptyListOffersNothingToChoose)
{
    EXPECT_EQ(form->ListPatterns->count(), 0);
    EXPECT_EQ(form->FCurrent, nullptr);
    for (QCheckBox *b : Boxes()) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    // The form opens in its choosing mode, where Apply is enabled even with nothing selected.
    // Delete needs a selected pattern and Add needs add mode.
    EXPECT_TRUE(form->btnApply->isEnabled());
    EXPECT_FALSE(form->btnDel->isEnabled());
    EXPECT_FALSE(form->btnAdd->isEnabled());
}

TEST_F(PatternDialog, FrontsCarrySectionsAndSizes)
{
    form->FPatterns.Add(cabinet, QStringLiteral("p"), TPatternCupboard::Fronts);
    form->Refresh();
    ClickItem(0);
    ASSERT_NE(form->FCurrent, nullptr);
    for (QCheckBox *b : Boxes()) {
        // The Fronts mask includes the bits for sizes and partitions, so one option lights three
        // boxes. The other four stay disabled because the pattern does not hold their data.
        const bool nested = b == form->cbGabarits || b == form->cbSections || b == form->cbFronts;
        EXPECT_EQ(b->isEnabled(), nested) << b->objectName().toStdString();
        EXPECT_EQ(b->isChecked(), nested) << b->objectName().toStdString();
    }
    EXPECT_TRUE(form->btnDel->isEnabled());
    // Without sizes neither partitions nor fronts apply.
    ClickBox(form->cbGabarits);
    EXPECT_FALSE(form->cbSections->isEnabled());
    EXPECT_FALSE(form->cbFronts->isEnabled());
    // Clearing the sizes box drops the two options that depend on it as well, so the mask falls to
    // zero and not just by the sizes bit.
    EXPECT_EQ(form->FCurrent->FApplyOptions, 0u);
    ClickBox(form->cbGabarits);
    // Checking sizes again brings the two dependent options back with it. What the pattern stores
    // is not touched by either click; only what would be applied changes.
    EXPECT_EQ(form->FCurrent->FApplyOptions, TPatternCupboard::Fronts);
    EXPECT_EQ(form->FCurrent->FStoredOptions, TPatternCupboard::Fronts);
}

TEST_F(PatternDialog, AddStoresTheCabinetWithTheBoxesChecked)
{
    // Add stores this cabinet, so it has to be set before the button is clicked.
    form->FCupboard = cabinet;
    form->SetAddMode(true);
    for (QCheckBox *b : Boxes()) EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(form->btnApply->isEnabled());
    ClickBox(form->cbName);
    ClickBox(form->cbImport);
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    ASSERT_EQ(form->FPatterns.FPatterns.size(), 1u);
    TPatternCupboard *p = form->FPatterns.FPatterns[0].get();
    EXPECT_EQ(p->FName, QStringLiteral("Новый шаблон"));
    // A new pattern starts out applying everything it stores, so both masks are equal.
    EXPECT_EQ(p->FStoredOptions, 0x031u);
    EXPECT_EQ(p->FApplyOptions, 0x031u);
    EXPECT_FALSE(p->FData.isEmpty());
    ASSERT_EQ(form->ListPatterns->count(), 1);
    // The list shows a label of its own and not the FName stored in the pattern.
    EXPECT_EQ(form->ListPatterns->item(0)->text(), QStringLiteral("шаблон №0"));
    // In add mode a pattern is neither chosen nor deleted.
    ClickItem(0, true);
    EXPECT_EQ(form->FPatterns.FChosen, nullptr);
    EXPECT_FALSE(form->btnDel->isEnabled());
    // Chosen mode: the pattern goes by its delete button.
    form->SetAddMode(false);
    // Delete works on the selected pattern, so the row is selected again after the change of mode.
    ClickItem(0);
    QTest::mouseClick(form->btnDel, Qt::LeftButton);
    EXPECT_TRUE(form->FPatterns.FPatterns.empty());
    EXPECT_EQ(form->ListPatterns->count(), 0);
    EXPECT_EQ(form->FCurrent, nullptr);
}

TEST_F(PatternDialog, ThePartitionsBoxLeavesItselfEnabledAndSetsOnlyTheFrontsBox)
{
    form->FCupboard = cabinet;
    form->FPatterns.Add(cabinet, QStringLiteral("a"), TPatternCupboard::Names);
    // No Refresh is needed here: after the switch to add mode the row can be clicked.
    form->SetAddMode(true);
    ClickItem(0);
    ASSERT_NE(form->FCurrent, nullptr);
    ClickBox(form->cbSections);
    // The click is accepted although the sizes box was not checked first, unlike in choosing mode,
    // where partitions depend on sizes.
    EXPECT_TRUE(form->cbSections->isChecked());
    EXPECT_TRUE(form->cbSections->isEnabled());
    EXPECT_FALSE(form->cbFronts->isEnabled()); // the pattern holds no fronts
    // Add mode stores nothing into the pattern's apply options.
    EXPECT_EQ(form->FCurrent->FApplyOptions, TPatternCupboard::Names);
}

TEST_F(PatternDialog, ADoubleClickChoosesThePatternAndItsOptions)
{
    form->FPatterns.Add(cabinet, QStringLiteral("a"), TPatternCupboard::Names);
    form->FPatterns.Add(cabinet, QStringLiteral("b"), TPatternCupboard::Sizes | TPatternCupboard::Materials);
    form->Refresh();
    ClickItem(1);
    // The pattern stores sizes and materials. This click takes materials out of the apply mask and
    // leaves sizes.
    ClickBox(form->cbMaterial); // apply the sizes only
    // The first click of this pair selects the same row again, and the option just cleared has to
    // survive that.
    ClickItem(1, true);
    TPatternCupboard *b = form->FPatterns.FPatterns[1].get();
    EXPECT_EQ(form->FPatterns.FChosen, b);
    EXPECT_EQ(b->FApplyOptions, TPatternCupboard::Sizes);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(PatternDialog, APictureBecomesThePreview)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("red.png")), bad = dir.filePath(QStringLiteral("bad.bmp"));
    // Neither square nor of the preview's size, so the picture has to be fitted into 80 x 80.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(good));
    QFile damaged(bad);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Begins with the two letters of a bitmap header, so a check of the extension or the first
    // bytes would accept it. Only decoding fails.
    damaged.write("BM this is no picture");
    damaged.close();
    QString chosen = good;
    int asked = 0;
    // Stands in for the file prompt and counts its calls. It refers to locals of this test, so
    // changing chosen changes the next answer, and an empty path means cancelled.
    form->ChoosePicture = [&] {
        ++asked;
        return chosen;
    };
    // No pattern: nothing is asked.
    QTest::mouseDClick(form->pbPreview, Qt::LeftButton);
    EXPECT_EQ(asked, 0);

    form->FPatterns.Add(cabinet, QStringLiteral("a"), TPatternCupboard::Names);
    form->Refresh();
    ClickItem(0);
    QTest::mouseDClick(form->pbPreview, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    TPatternCupboard *p = form->FPatterns.FPatterns[0].get();
    // Whatever format was picked, the pattern keeps its preview as BMP bytes; the source here is a
    // PNG.
    ASSERT_TRUE(p->FPreview.startsWith("BM"));
    const QImage preview = QImage::fromData(p->FPreview, "BMP");
    EXPECT_EQ(preview.size(), QSize(80, 80)); // the preview keeps its size
    EXPECT_EQ(preview.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_TRUE(errors.isEmpty());
    // A picture that does not load is told and leaves the preview.
    const QByteArray kept = p->FPreview;
    chosen = bad;
    QTest::mouseDClick(form->pbPreview, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1);
    // The old bytes stay as they were, so the new picture must be decoded before the preview is
    // replaced.
    EXPECT_EQ(p->FPreview, kept);
    // Cancelled: nothing changes.
    chosen.clear();
    QTest::mouseDClick(form->pbPreview, Qt::LeftButton);
    EXPECT_EQ(p->FPreview, kept);
}

}
