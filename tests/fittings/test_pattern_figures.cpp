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

// A pattern just read still names its figures by node and index. A panel of its joint cleared or
// analysed anew before anything asked for the joint: read while its panels had their figures,
// the pattern goes with its edge panel and is unbound by its face panel, as a bound one is; read
// while its face panel had none, clearing a panel does not fail on the missing figure and the
// pattern keeps its references until the figures are there again.
TEST_F(PatternFiguresTest, APatternJustReadMeetsItsPanelsClearedOrAnalysedAnew)
{
    struct TCase {
        const char *Name;
        bool FaceBareWhenRead;
        bool FacePanel;  // the panel cleared after the reading
        bool Analyse;    // analysed anew, or only cleared
    };
    for (const TCase c : {TCase{"edge cleared", false, false, false}, TCase{"edge analysed", false, false, true},
                          TCase{"face cleared", false, true, false}, TCase{"face analysed", false, true, true},
                          TCase{"bare face, edge cleared", true, false, false},
                          TCase{"bare face, edge analysed", true, false, true},
                          TCase{"bare face, face analysed", true, true, true}}) {
        SCOPED_TRACE(c.Name);
        // Every case starts from analysed panels and their joints.
        Info(Left)->Analyse(false);
        Info(Bottom)->Analyse(false);
        InfoJoints::AnalyseJoints(Roots());
        ASSERT_NE(BottomJoint(), nullptr);
        auto *p = new TPatternFurnitureBinding1(tree);
        p->FFurnitureName = QStringLiteral("Нет в каталоге");
        p->Bind(BottomJoint());
        const QByteArray bytes = WrittenWithFigures(*p);
        const std::vector<int32_t> ids = FigureIds(bytes);
        delete p;
        if (c.FaceBareWhenRead) Info(Left)->ClearData(false);
        TPatternFurnitureBinding1 *back = ReadBack(bytes).release();
        ASSERT_FALSE(back->FFiguresID.empty());
        const std::size_t before = TAPatternFurniture::Patterns().size();
        TInfoFurnitureNode *panel = Info(c.FacePanel ? Left : Bottom);
        if (c.Analyse) ASSERT_NO_THROW(panel->Analyse(false));
        else ASSERT_NO_THROW(panel->ClearData(false));
        ASSERT_NO_THROW(InfoJoints::AnalyseJoints(Roots()));
        ASSERT_NO_THROW(TAPatternFurniture::UpdatePatternsOnNode(Roots().front()));
        if (c.FaceBareWhenRead) {
            ASSERT_EQ(TAPatternFurniture::Patterns().size(), before);
            // Written while waiting (or resolved on a face analysed again): the same references.
            EXPECT_EQ(FigureIds(WrittenWithFigures(*back)), ids);
            const bool faceBack = c.FacePanel && c.Analyse;
            EXPECT_EQ(back->GetJoint(), faceBack ? BottomJoint() : nullptr);
            // Its panels analysed again, the pattern stands on its joint.
            if (!faceBack) Info(Left)->Analyse(false);
            if (!c.Analyse) Info(Bottom)->Analyse(false);
            InfoJoints::AnalyseJoints(Roots());
            ASSERT_NE(BottomJoint(), nullptr);
            EXPECT_EQ(back->GetJoint(), BottomJoint());
            EXPECT_TRUE(back->FFiguresID.empty());
            delete back;
            continue;
        }
        if (!c.FacePanel) {
            // On its edge: the pattern goes with the panel, as a bound one does.
            EXPECT_EQ(TAPatternFurniture::Patterns().size(), before - 1u);
            continue;
        }
        ASSERT_EQ(TAPatternFurniture::Patterns().size(), before);
        EXPECT_TRUE(back->FFiguresID.empty());
        EXPECT_EQ(back->GetJoint(), nullptr);
        EXPECT_EQ(FigureIds(WrittenWithFigures(*back)), (std::vector<int32_t>{2, -1, -1, -1, -1}));
        delete back;
    }
}

}
