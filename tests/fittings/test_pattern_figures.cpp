// A pattern's hold on the figures of its joint: a panel analysed anew takes them away, and a
// pattern without them is written with figure ids and read back.
#include "FittingsFixture.h"

#include "framework/Serialization/InfoMemory.h"

#include <cstring>

namespace test_pattern_figures {

class PatternFiguresTest : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        AddFitting(QStringLiteral("Конфирмат"), 0, 0);
        BuildCabinet();
    }
    static QByteArray WrittenWithFigures(TPatternFurnitureBinding &p)
    {
        QByteArray bytes(static_cast<qsizetype>(p.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 1)), '\0');
        InfoFurniture::TMemoryCursor out = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        p.Memory(&out, InfoFurniture::MEMORY_WRITE, 1);
        return bytes;
    }
    // The figure references sit at the end of the binding's block, ahead of the step pattern's
    // two doubles: a count, then node key and figure index per figure.
    static std::vector<int32_t> FigureIds(const QByteArray &bytes)
    {
        std::vector<int32_t> ids(5);
        const qsizetype at = bytes.size() - 16 - 20;
        if (at < 0) return {};
        std::memcpy(ids.data(), bytes.constData() + at, 20);
        return ids;
    }
    std::unique_ptr<TPatternFurnitureBinding1> ReadBack(const QByteArray &bytes)
    {
        auto back = std::make_unique<TPatternFurnitureBinding1>(tree);
        InfoFurniture::TMemoryCursor in = InfoFurniture::TMemoryCursor::ForRead(bytes);
        back->Memory(&in, InfoFurniture::MEMORY_READ, 1);
        return back;
    }
};

// Analysing either panel anew destroys its figures: the pattern lets go of the joint rather than
// point into freed memory, and is written as an unbound one that reads back.
TEST_F(PatternFiguresTest, APanelAnalysedAnewUnbindsThePatternsThatPointAtItsFigures)
{
    for (const bool facePanel : {true, false}) {
        SCOPED_TRACE(facePanel ? "face" : "edge");
        TInfoJoint *joint = BottomJoint();
        ASSERT_NE(joint, nullptr);
        // A fitting the catalogue lacks: the pattern places none, and no fitting of the panel
        // takes the pattern with it.
        auto *p = new TPatternFurnitureBinding1(tree);
        p->FFurnitureName = QStringLiteral("Нет в каталоге");
        p->Bind(joint);
        ASSERT_TRUE(p->FFurnitures.empty());
        ASSERT_EQ(p->GetJoint(), joint);
        const std::vector<int32_t> bound = FigureIds(WrittenWithFigures(*p));
        ASSERT_EQ(bound.size(), 5u);
        EXPECT_EQ(bound[0], 2);
        EXPECT_EQ(bound[1], Info(Left)->GetKey());
        EXPECT_EQ(bound[3], Info(Bottom)->GetKey());
        // The edge's own panel takes the pattern with it; the face's leaves it standing.
        const uint32_t before = static_cast<uint32_t>(TAPatternFurniture::Patterns().size());
        Info(facePanel ? Left : Bottom)->Analyse(false);
        InfoJoints::AnalyseJoints(Roots());
        if (!facePanel) {
            EXPECT_EQ(TAPatternFurniture::Patterns().size(), before - 1u);
            continue;
        }
        ASSERT_EQ(TAPatternFurniture::Patterns().size(), before);
        EXPECT_EQ(p->FFace, nullptr);
        EXPECT_EQ(p->FEdge, nullptr);
        EXPECT_EQ(p->GetJoint(), nullptr);
        const QByteArray bytes = WrittenWithFigures(*p);
        EXPECT_EQ(FigureIds(bytes), (std::vector<int32_t>{2, -1, -1, -1, -1}));
        std::unique_ptr<TPatternFurnitureBinding1> back;
        ASSERT_NO_THROW(back = ReadBack(bytes));
        EXPECT_EQ(back->GetJoint(), nullptr);
        EXPECT_EQ(back->FFace, nullptr);
        delete p;
    }
}

// A pattern never bound is written with figure ids as the writer marks "no figure" and reads
// back unbound; bound again afterwards it stands on its joint.
TEST_F(PatternFiguresTest, AnUnboundPatternWrittenWithFigureIdsReadsBackUnbound)
{
    TPatternFurnitureBinding1 unbound(tree);
    unbound.FFurnitureName = QStringLiteral("Конфирмат");
    unbound.FStep = 0.3;
    const QByteArray bytes = WrittenWithFigures(unbound);
    EXPECT_EQ(FigureIds(bytes), (std::vector<int32_t>{2, -1, -1, -1, -1}));
    std::unique_ptr<TPatternFurnitureBinding1> back;
    ASSERT_NO_THROW(back = ReadBack(bytes));
    EXPECT_EQ(back->FStep, 0.3);
    EXPECT_EQ(back->GetJoint(), nullptr);
    EXPECT_FALSE(back->IsOnNode(Info(Bottom)));
    back->Bind(BottomJoint());
    EXPECT_EQ(back->GetJoint(), BottomJoint());
    EXPECT_FALSE(back->FFurnitures.empty());
}

}
