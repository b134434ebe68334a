// Overall dimensions placed in one go: groups of outermost points, chains between them, the
// overall row, holes across the axis, the axis along the line of sight skipped.
#include "DimFixture.h"

#include "dimensions/SizeAuto.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/DimMath.h"
#include "dimensions/SizeFurniture.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeNote.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_auto {

void AutoBox(CFurnitureTree &tree, float x, float z)
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    leaf->GetAbout()->m_Product.name = QStringLiteral("Box");
    leaf->GetAbout()->m_vPosition = {x, 0, z};
    leaf->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
}

struct TPlaced {
    uint8_t orientation;
    long mm;
    bool operator<(const TPlaced &o) const { return orientation != o.orientation ? orientation < o.orientation : mm < o.mm; }
    bool operator==(const TPlaced &o) const { return orientation == o.orientation && mm == o.mm; }
};

std::vector<TPlaced> Placed(const TSizeBaze &base)
{
    std::vector<TPlaced> out;
    for (const auto &item : base.Items())
        if (auto *g = dynamic_cast<const TSizeGabarite *>(item.get())) out.push_back({g->Orientation, std::lround(double(g->LengthValue) * 1000)});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DimAuto, TwoBoxesWithAGapGetAChainOfThreeAndAnOverallOnTheSecondRow)
{
    TTopView views;
    CFurnitureTree tree;
    AutoBox(tree, 0.4f, 0.3f);
    AutoBox(tree, 0.8f, 0.3f);
    struct Case {
        std::vector<TAutoHole> holes;
        std::vector<TPlaced> expected;
    } cases[] = {
        // Looking down Y: X and Z only; Z has one extent and no overall row.
        {{}, {{2, 200}, {2, 200}, {2, 200}, {2, 600}, {4, 200}}},
        // A hole along Z adds its middle to X only; one along X to Z only.
        {{{{0.45f, 0.1f, 0.2f}, {0, 0, 1}, 0.02}}, {{2, 50}, {2, 150}, {2, 200}, {2, 200}, {2, 600}, {4, 200}}},
        {{{{0.45f, 0.1f, 0.3f}, {1, 0, 0}, 0.02}}, {{2, 200}, {2, 200}, {2, 200}, {2, 600}, {4, 100}, {4, 100}, {4, 200}}},
        // A hole not shown in this view counts for nothing.
        {{{{0.45f, 0.1f, 0.2f}, {0, 0, 1}, 0.02, {false, true, true, true}}}, {{2, 200}, {2, 200}, {2, 200}, {2, 600}, {4, 200}}},
    };
    for (const Case &k : cases) {
        TSizeBaze base(&views);
        base.SetBindTree(&tree);
        base.SetTree(&tree);
        TIStateGabarite instrument(&base);
        instrument.Holes = k.holes;
        EXPECT_TRUE(instrument.Run(0, 7));
        EXPECT_EQ(Placed(base), k.expected);
    }
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    TIStateGabarite instrument(&base);
    EXPECT_FALSE(instrument.Run(1, 7));
    EXPECT_TRUE(base.Items().empty());
    ASSERT_TRUE(instrument.Run(0, 1));
    // The overall dimension sits a row farther out than the chain; its ends bound to the vertices.
    double chain = 0, overall = 0;
    for (const auto &item : base.Items()) {
        auto *g = static_cast<TSizeGabarite *>(item.get());
        EXPECT_TRUE(g->Visible);
        EXPECT_EQ(g->BindA->Kind, TBindPoint::Vertex);
        (std::lround(double(g->LengthValue) * 1000) == 600 ? overall : chain) = double(g->OffsetDistance);
    }
    EXPECT_NEAR(overall - chain, 15 * 1.3 * 0.001, 1e-6);
    // The painted picture: the value of the whole extent.
    const QImage image = PaintBase(base, QSize(1000, 700));
    EXPECT_NE(image, QImage());
}

// The holes of the fitting items on a single drafted object join the chain; for an assembly
// they do not. A hole across X splits the first box's chain, one along X adds nothing.
TEST(DimAuto, TheFittingHolesOfASingleObjectJoinTheChain)
{
    TTopView views;
    CFurnitureTree tree;
    AutoBox(tree, 0.4f, 0.3f);
    AutoBox(tree, 0.8f, 0.3f);
    struct Case {
        bool single;
        D3DVECTOR direction;
        std::vector<TPlaced> expected;
    } cases[] = {
        {false, {0, 0, 1}, {{2, 200}, {2, 200}, {2, 200}, {2, 600}, {4, 200}}},
        {true, {0, 0, 1}, {{2, 50}, {2, 150}, {2, 200}, {2, 200}, {2, 600}, {4, 200}}},
        {true, {1, 0, 0}, {{2, 200}, {2, 200}, {2, 200}, {2, 600}, {4, 100}, {4, 100}, {4, 200}}},
    };
    for (const Case &k : cases) {
        TSizeBaze base(&views);
        base.SetBindTree(&tree);
        base.SetTree(&tree, k.single);
        auto *fitting = static_cast<TSizeFurniture *>(base.CreateSize(9, nullptr));
        CDataNode *model = fitting->PrivateTree().AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.02f, 0, 0, 0))));
        model->GetAbout()->m_Product.name = QStringLiteral("Hinge");
        fitting->PrivateTree().ApplyAllMatrices();
        fitting->Holes = {{{0, 0, 0}, k.direction}};
        fitting->Offset = {0.45f, 0, 0.3f};
        fitting->Visible = true;
        fitting->Rebuild(&tree);
        ASSERT_TRUE(fitting->IsInView(0));
        TIStateGabarite instrument(&base);
        EXPECT_TRUE(instrument.Run(0, 7));
        EXPECT_EQ(Placed(base), k.expected) << k.single;
        base.ClearSizes();
    }
}

TEST(DimAuto, AnEmptyTreeOrMissingWallsPlaceNothing)
{
    TTopView views;
    CFurnitureTree tree;
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    TIStateGabarite instrument(&base);
    EXPECT_TRUE(instrument.Run(0, 7));
    EXPECT_TRUE(base.Items().empty());
    AutoBox(tree, 0.4f, 0.3f);
    EXPECT_TRUE(instrument.Run(0, 15));
    EXPECT_TRUE(base.Items().empty());
}

}

namespace test_dim_auto {

TEST(DimAuto, HoleNotesGroupEqualHolesAndReadDiameterCountDepth)
{
    TTopView views;
    const auto hole = [](float x, double diameter, double depth, bool shown = true) {
        TAutoHole h{{x, 0, 0.1f}, {0, -1, 0}, depth};
        h.Diameter = diameter;
        h.Visible[0] = shown;
        return h;
    };
    // "5,0x4x12,0" in the program's Russian number format.
    const auto text = [](double d, int n, double l) {
        const QLocale locale;
        return locale.toString(d, 'f', 1) + "x" + QString::number(n) + "x" + locale.toString(l, 'f', 1);
    };
    struct Case {
        std::vector<TAutoHole> holes;
        QStringList notes;
    } cases[] = {
        {{hole(0.1f, 0.005, 0.012), hole(0.2f, 0.005, 0.0123), hole(0.3f, 0.005, 0.012), hole(0.4f, 0.005, 0.012)}, {text(5, 4, 12)}},
        {{hole(0.1f, 0.005, 0.012), hole(0.2f, 0.005, 0.0126), hole(0.3f, 0.008, 0.012)}, {text(5, 1, 12), text(5, 1, 12.6), text(8, 1, 12)}},
        {{hole(0.1f, 0.005, 0.012), hole(0.2f, 0.005, 0.012, false)}, {text(5, 1, 12)}},
        {{hole(0.1f, 0.005, 0.012, false)}, {}},
    };
    for (const Case &k : cases) {
        TSizeBaze base(&views);
        TIStateNoteHoles notes(&base);
        notes.Holes = k.holes;
        EXPECT_TRUE(notes.Run(0));
        QStringList got;
        for (const auto &item : base.Items()) {
            auto *note = dynamic_cast<const TSizeNote *>(item.get());
            ASSERT_TRUE(note);
            got << note->Texts[0]->Text();
            EXPECT_TRUE(note->Visible);
            EXPECT_TRUE(note->Texts[0]->Visible);
            EXPECT_FALSE(note->Texts[1]->Visible);
        }
        got.sort();
        EXPECT_EQ(got, k.notes);
    }
    // The note of the first hole: the leader on it, the knee three diameters right and up.
    TSizeBaze base(&views);
    base.NoteBelow = true;
    TIStateNoteHoles notes(&base);
    notes.Holes = {hole(0.1f, 0.005, 0.012)};
    EXPECT_FALSE(notes.Run(1));
    EXPECT_TRUE(base.Items().empty());
    notes.Run(0);
    auto *note = static_cast<TSizeNote *>(base.Items()[0].get());
    EXPECT_FLOAT_EQ(note->Leader().x, 0.1f);
    EXPECT_NEAR(note->Knee().x - note->Leader().x, 0.015, 1e-6);
    EXPECT_NEAR(note->Knee().z - note->Leader().z, -0.015, 1e-6);
    EXPECT_FLOAT_EQ(note->ShelfDirection.x, 1);
    // Later callouts by hand keep the text above the shelf only.
    EXPECT_TRUE(base.NoteAbove);
    EXPECT_FALSE(base.NoteBelow);
}

}
