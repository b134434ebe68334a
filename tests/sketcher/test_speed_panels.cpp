// The palette buttons with variants: a short click starts the tool with the variant chosen last,
// holding the button opens the pop-up panel of variants under the cursor.
#include "sketcher/SketchManager.h"
#include "sketcher/SketchTools.h"
#include "sketcher/ui/SketchEditor.h"
#include "sketcher/ui/SpeedPanels.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SpeedPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(1000, 640);
        editor.show();
        panels = editor.Palette()->SpeedPanels();
    }
    QToolButton *Button(const char *name) const { return editor.Palette()->Button(QString::fromLatin1(name)); }
    TSketchManager *Manager() const { return editor.Canvas()->Sketch()->Manager(); }
    int Variant() const { return static_cast<TSketchCurveCreationProcess *>(Manager()->FCurrent)->Variant(); }
    // Holds the palette button past the delay, slides onto the variant and releases it there.
    void Choose(const char *paletteButton, const char *variant)
    {
        QTest::mousePress(Button(paletteButton), Qt::LeftButton);
        QTest::qWait(panels->FDelayMs + 150);
        ASSERT_TRUE(panels->isVisible());
        QToolButton *v = panels->VariantButton(QString::fromLatin1(variant));
        ASSERT_TRUE(v && v->isVisible());
        const QPoint at = v->mapTo(panels, v->rect().center());
        QTest::mouseMove(panels, at);
        QTest::mouseRelease(panels, Qt::LeftButton, {}, at);
        EXPECT_FALSE(panels->isVisible());
    }

    TSketchEditor editor;
    TSpeedPanels *panels = nullptr;
};

TEST_F(SpeedPanelsTest, ShortClickStartsTheToolWithoutAPanel)
{
    QTest::mouseClick(Button("sbCircleCreation"), Qt::LeftButton);
    EXPECT_EQ(Manager()->FType, TSketchManager::Circle);
    EXPECT_EQ(Variant(), 0);
    EXPECT_FALSE(panels->isVisible());
    EXPECT_FALSE(panels->Pending());
    // A fresh segment group has no pressed variant and starts with the first.
    QTest::mouseClick(Button("sbSegmentCreation"), Qt::LeftButton);
    EXPECT_EQ(Manager()->FType, TSketchManager::Segment);
    EXPECT_EQ(Variant(), 0);
    QTest::qWait(panels->FDelayMs + 100);
    EXPECT_FALSE(panels->isVisible());
}

TEST_F(SpeedPanelsTest, HoldingOpensTheGroupAndTheChoiceStays)
{
    Choose("sbCircleCreation", "sbCircleCreation2");
    EXPECT_EQ(Manager()->FType, TSketchManager::Circle);
    EXPECT_EQ(Variant(), 2);
    EXPECT_EQ(Button("sbCircleCreation")->toolTip(), QStringLiteral("Окружность по 3м точкам"));
    EXPECT_TRUE(panels->findChild<QWidget *>(QStringLiteral("PanelCreationCircle"))->isVisibleTo(panels));
    EXPECT_FALSE(panels->findChild<QWidget *>(QStringLiteral("PanelCreationArc"))->isVisibleTo(panels));

    // The next short click starts the tool with the variant chosen last.
    QTest::mouseClick(Button("sbSegmentCreation"), Qt::LeftButton);
    QTest::mouseClick(Button("sbCircleCreation"), Qt::LeftButton);
    EXPECT_EQ(Manager()->FType, TSketchManager::Circle);
    EXPECT_EQ(Variant(), 2);
}

TEST_F(SpeedPanelsTest, VariantsOfEachGroupReachTheirTool)
{
    struct Case {
        const char *button, *variant;
        int type, variant_;
    };
    const Case cases[] = {
        {"sbArcCreation", "sbArcCreation1", TSketchManager::Arc, 1},
        {"sbEllipseCreation", "sbEllipseCreation2", TSketchManager::Ellipse, 2},
        {"sbBezierCurveCreation", "sbBezierCreation1", TSketchManager::Bezier, 1},
        {"sbSegmentCreation", "sbSegmentCreation2", TSketchManager::Segment, 2},
        {"sbPointCreation", "sbPointCreation1", TSketchManager::Point, 1},
        {"sbPolygonCreation", "sbPolygonCreation2", TSketchManager::Polygon, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        Choose(c.button, c.variant);
        EXPECT_EQ(Manager()->FType, c.type);
        EXPECT_EQ(Variant(), c.variant_);
    }
    // After "Многоугольник" a short click on the rectangle button starts the polygon tool.
    QTest::mouseClick(Button("sbSegmentCreation"), Qt::LeftButton);
    QTest::mouseClick(Button("sbPolygonCreation"), Qt::LeftButton);
    EXPECT_EQ(Manager()->FType, TSketchManager::Polygon);
    EXPECT_EQ(panels->GroupCommand(TSpeedPanels::Polygon), 15);
}

} // namespace
