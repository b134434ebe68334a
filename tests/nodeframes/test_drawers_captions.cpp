// The drawers page's captions over the section's drawer settings: every caption sits on the box
// or page it names, shows its own setting (mm on the page, metres in the settings) and writes it
// back, and no two captions edit one value.
#include "InteriorFixture.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/BoxPanel.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardDrawers.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_drawers_captions {

class DrawersCaptions : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        page = std::make_unique<TFrameMatCupboard>();
        drawers = page->FrameMatCupboardSection1->FrameMatCupboardBoxs1;
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); });
        root = Root(cabinet);
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabSection);
        page->FrameMatCupboardSection1->sbBox->click();
    }
    void TearDown() override
    {
        page.reset();
        InteriorFixture::TearDown();
    }
    // The title of the nearest group box of the drawers page holding the widget ("" for none).
    QString GroupOf(const QWidget *w) const
    {
        for (const QWidget *p = w->parentWidget(); p && p != drawers; p = p->parentWidget())
            if (const auto *g = qobject_cast<const QGroupBox *>(p)) return g->title();
        return {};
    }
    // The caption of a form row's edit.
    static QString CaptionOf(const QWidget *edit)
    {
        for (const QWidget *p = edit->parentWidget(); p; p = p->parentWidget())
            for (QFormLayout *rows : p->findChildren<QFormLayout *>())
                if (auto *label = qobject_cast<QLabel *>(rows->labelForField(const_cast<QWidget *>(edit)))) return label->text();
        return {};
    }
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardBoxs *drawers = nullptr;
    TCupboard *cabinet = nullptr;
    TSectionCupboard *root = nullptr;
};

// Each number edit: its box, its caption, the page button that shows it, and its setting.
TEST_F(DrawersCaptions, EveryNumberCaptionShowsAndWritesItsOwnSetting)
{
    TSettingsBoxs &s = *root->FSettingsBoxs;
    struct Row {
        TFloatEdit *edit;
        QToolButton *button;
        const char *group, *caption;
        std::pair<std::function<double()>, std::function<void(double)>> value;
    };
    const auto dim = [](TDimension *d) {
        return std::pair<std::function<double()>, std::function<void(double)>>{[d] { return d->Value(); },
                                                                                [d](double v) { d->SetAbsValue(v); }};
    };
    const auto plain = [](double &f) {
        return std::pair<std::function<double()>, std::function<void(double)>>{[&f] { return f; }, [&f](double v) { f = v; }};
    };
    const Row rows[] = {
        {drawers->feGlGapTop, drawers->sbRubrics, "Зазоры для группы", "Сверху", dim(s.FGapTop.get())},
        {drawers->feGlBottomGap, drawers->sbRubrics, "Зазоры для группы", "Снизу", dim(s.FGapBottom.get())},
        {drawers->feGlGapBetween, drawers->sbRubrics, "Зазоры для группы", "Между", dim(s.FGapBetween.get())},
        {drawers->feTopGap, drawers->sbSettings, "Отступы от фасада", "Сверху:", plain(s.FIndentFront[2])},
        {drawers->feBottomGap, drawers->sbSettings, "Отступы от фасада", "Снизу:", plain(s.FIndentFront[3])},
        {drawers->feRubricBottom, drawers->sbBottomPanel, "", "Отступ", plain(s.FRubricBottom)},
        {drawers->feDepth, drawers->sbBottomPanel, "", "Глубина", plain(s.FCutterDepth)},
        {drawers->feWidth, drawers->sbBottomPanel, "", "Ширина", plain(s.FCutterWidth)},
        {drawers->edRight, drawers->sbBottomPanel, "", "Справа", plain(s.FGapBottomRight)},
        {drawers->edLeft, drawers->sbBottomPanel, "", "Слева", plain(s.FGapBottomLeft)},
        {drawers->edFront, drawers->sbBottomPanel, "", "Спереди", plain(s.FGapBottomFront)},
        {drawers->edBack, drawers->sbBottomPanel, "", "Сзади", plain(s.FGapBottomBack)},
        {drawers->feGuideHeight, drawers->sbGuides, "Направляющие", "Высота", plain(s.FGuideHeight)},
    };
    // Whole millimetres, differing from row to row, so an edit showing or writing a neighbour's
    // value is caught; the clearances go up to 5 mm.
    const auto shown = [](int n) { return double(n % 5 + 1); };
    const auto typed = [](int n) { return double((n + 2) % 5 + 1); };
    int n = 0;
    for (const Row &r : rows) {
        ++n;
        EXPECT_EQ(CaptionOf(r.edit), QString::fromUtf8(r.caption)) << r.caption;
        EXPECT_EQ(GroupOf(r.edit), QString::fromUtf8(r.group)) << r.caption;
        r.button->click();
        EXPECT_TRUE(drawers->Pages->currentWidget()->isAncestorOf(r.edit)) << r.caption;
        r.value.second(0.001 * shown(n));
    }
    drawers->Show(cabinet, nullptr);
    n = 0;
    for (const Row &r : rows) {
        ++n;
        EXPECT_NEAR(r.edit->Value(), shown(n), 1e-9) << r.caption;
        r.edit->WriteValue(typed(n));
    }
    drawers->Apply(cabinet, nullptr);
    n = 0;
    for (const Row &r : rows) {
        ++n;
        EXPECT_NEAR(r.value.first(), 0.001 * typed(n), 1e-12) << r.caption;
    }
}

// Each check box: its box, its caption and the flag it shows and sets; "Дно врезное" turns the
// bottom page between the groove and the clearances.
TEST_F(DrawersCaptions, EveryCheckCaptionShowsAndWritesItsOwnFlag)
{
    TSettingsBoxs &s = *root->FSettingsBoxs;
    struct Row {
        QCheckBox *box;
        const char *group, *caption;
        bool TSettingsBoxs::*field;
    };
    const Row rows[] = {
        {drawers->cbIsLeft, "Левая стенка ящика", "Присуствует", &TSettingsBoxs::FIsLeft},
        {drawers->cbIsRight, "Правая стенка ящика", "Присуствует", &TSettingsBoxs::FIsRight},
        {drawers->cbIsBackPanel, "Задняя стенка ящика", "Присуствует", &TSettingsBoxs::FIsBackPanel},
        {drawers->cbBackIsInclude, "Задняя стенка ящика", "Вкладная", &TSettingsBoxs::FBackInclude},
        {drawers->cbIsFrontPanel, "Передняя стенка ящика", "Присуствует", &TSettingsBoxs::FIsFrontPanel},
        {drawers->cbFrontIsInclude, "Передняя стенка ящика", "Вкладная", &TSettingsBoxs::FFrontInclude},
        {drawers->cbIsFront, "Фасад ящика", "Присутствует", &TSettingsBoxs::FIsFront},
        {drawers->cbIsIncludeFront, "Фасад ящика", "Вкладной", &TSettingsBoxs::FIncludeFront},
        {drawers->cbBottomIsIclude, "", "Дно врезное", &TSettingsBoxs::FBottomInclude},
        {drawers->cbIsCutter, "", "Фрезеровка", &TSettingsBoxs::FIsCutter},
        {drawers->cbCutterIsQuarter, "", "Четверть", &TSettingsBoxs::FCutterIsQuarter},
    };
    for (const bool on : {false, true}) {
        // Every other flag the other way, so a box tied to a neighbour's flag is caught.
        int n = 0;
        for (const Row &r : rows) s.*r.field = (n++ % 2 == 0) == on;
        drawers->Show(cabinet, nullptr);
        n = 0;
        for (const Row &r : rows) {
            EXPECT_EQ(r.box->text(), QString::fromUtf8(r.caption));
            EXPECT_EQ(GroupOf(r.box), QString::fromUtf8(r.group)) << r.caption;
            const bool shown = (n++ % 2 == 0) == on;
            EXPECT_EQ(r.box->isChecked(), shown) << r.caption;
            r.box->setChecked(!shown);
        }
        EXPECT_EQ(drawers->ppBottomBox->currentWidget(), s.FBottomInclude ? drawers->TabSheet1 : drawers->TabSheet2);
        drawers->Apply(cabinet, nullptr);
        n = 0;
        for (const Row &r : rows) EXPECT_EQ(s.*r.field, (n++ % 2 == 0) != on) << r.caption;
    }
    // The clearances' own caption over their page.
    bool captioned = false;
    for (QLabel *l : drawers->TabSheet2->findChildren<QLabel *>()) captioned |= l->text() == QStringLiteral("Зазоры");
    EXPECT_TRUE(captioned);
}

// The handle's check box, count and height (shown, not written back: the count follows the
// check box), and the facade's level list.
TEST_F(DrawersCaptions, TheHandleCountAndTheFacadeLevel)
{
    TSettingsBoxs &s = *root->FSettingsBoxs;
    EXPECT_EQ(CaptionOf(drawers->feHeightHands), QStringLiteral("Высота"));
    s.FHeightHands = 0.03;
    EXPECT_EQ(drawers->cbIsHand->text(), QStringLiteral("Лицевая фурнитура"));
    EXPECT_EQ(CaptionOf(drawers->feCountHands), QStringLiteral("Кол-во"));
    EXPECT_EQ(GroupOf(drawers->cbGuides), QStringLiteral("Направляющие"));
    EXPECT_EQ(GroupOf(drawers->cbTypeBack), QStringLiteral("Фасад ящика"));
    s.FCountHands = 2;
    s.FTypeFront = 4;
    drawers->Show(cabinet, nullptr);
    EXPECT_TRUE(drawers->cbIsHand->isChecked());
    EXPECT_DOUBLE_EQ(drawers->feCountHands->Value(), 2);
    EXPECT_DOUBLE_EQ(drawers->feHeightHands->Value(), 30);
    EXPECT_EQ(drawers->cbTypeBack->currentText(), QStringLiteral("По верхнему краю"));
    drawers->cbIsHand->setChecked(false);
    drawers->cbTypeBack->setCurrentIndex(1);
    drawers->Apply(cabinet, nullptr);
    EXPECT_EQ(s.FCountHands, 0);
    EXPECT_EQ(s.FTypeFront, 1);
    EXPECT_EQ(drawers->cbTypeBack->currentText(), QString::fromUtf8("Мак" "c" "имальный"));
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        page->resize(420, 900);
        for (QToolButton *b : {drawers->sbRubrics, drawers->sbBottomPanel}) {
            b->click();
            page->grab().save(shots + QStringLiteral("/drawers-page-") + b->objectName() + QStringLiteral(".png"));
        }
    }
}

}
