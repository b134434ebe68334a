// "Печать" > "Активное окно" in the real main window: the plan is drawn from a scene of its own,
// each object by its outline from above, and the document's own scene stays as it was.
#include "PricingWindowTest.h"
#include "editing/SceneEdit.h"
#include "engine/MyD3DApp.h"
#include "pricing/RoomPrints.h"
#include "scene/ModelParts.h"
#include "walls/ui/RoomsMode.h"
#include "TestShots.h"

namespace {

// Pixels clearly darker than the white paper.
int PlanWindowDarkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

}

using namespace pricing_window_test;

TEST_F(PricingWindow, ThePlanPictureComesFromItsOwnSceneAndLeavesTheDocumentAlone)
{
    CFurnitureTree *tree = form->FurnitureTree();
    const auto first = MakeBoxObject(0.6f, -0.8f, 0.3f, 0.2f);
    InsertObject(tree, first.get(), 0);
    const auto second = MakeBoxObject(0.6f, 0.8f, 0.3f, 0.2f);
    InsertObject(tree, second.get(), 0);
    ASSERT_EQ(tree->Count(), 2);
    CFurnitureNode *kept = tree->GetFirst();
    CFurnitureNode *other = kept->GetNext();
    kept->GetAbout()->m_Product.name = QStringLiteral("Тумба");
    // Outlines are drawn in their object's own colour, a random pick when the object is made:
    // a light one (yellow, cyan, orange) thins to near white in the picture, so the boxes take
    // a dark one.
    for (CFurnitureNode *node : {kept, other}) node->GetAbout()->m_vColour = {0.5f, 0, 0};
    CWallList &walls = form->Rooms()->List();
    walls.AddFreeRoom({{-2, -1}, {2, -1}, {2, 1.5f}, {-2, 1.5f}});
    walls.rooms.back()->name = QStringLiteral("Кухня");

    // The print starts by dropping the selection: nothing else of the document may change.
    tree->DeselectAll();
    // Drawn once, as a user sees it: the placement matrices are made on the first drawing.
    form->D3DApp()->Render();
    const RECT r = form->D3DApp()->ActiveRect();
    const QSize planSize = Pricing::PlanPictureSize(int(r.right - r.left), int(r.bottom - r.top)) + QSize(64, 64);
    const QString picture = root.filePath(QStringLiteral("PrintFile/prnt.jpg"));
    // Both boxes on the plan, then the second one named by a line feed: off the plan.
    const auto printPlan = [&](const char *pdf) -> QImage {
        form->RoomPrintPdf = root.filePath(QString::fromLatin1(pdf));
        const QByteArray before = form->Document()->File.WriteImage();
        const int32_t keptKey = kept->GetKey();
        CFurnitureBrush *brush = kept->GetData();
        ISceneMesh *mesh = brush ? brush->m_pMesh : nullptr;
        QFile::remove(picture);
        Command("mmaWindow")->trigger();
        const QByteArray after = form->Document()->File.WriteImage();
        // Named by the parts that changed.
        const auto chunksBefore = Project::SplitChunks(before), chunksAfter = Project::SplitChunks(after);
        EXPECT_EQ(chunksAfter.size(), chunksBefore.size()) << pdf;
        if (chunksAfter.size() != chunksBefore.size()) return {};
        for (std::size_t i = 0; i < chunksBefore.size(); ++i)
            EXPECT_EQ(chunksAfter[i].Payload, chunksBefore[i].Payload)
                << pdf << " " << std::string(chunksBefore[i].Tag.data(), 8);
        EXPECT_EQ(tree->Count(), 2);
        EXPECT_EQ(tree->GetFirst(), kept);
        EXPECT_EQ(kept->GetKey(), keptKey);
        EXPECT_EQ(kept->GetData() ? kept->GetData()->m_pMesh : nullptr, mesh);
        EXPECT_TRUE(QFile::exists(form->RoomPrintPdf)) << pdf;
        QImage plan(picture);
        EXPECT_EQ(plan.size(), planSize);
        return plan;
    };
    other->GetAbout()->m_Product.name = QStringLiteral("Пенал");
    const QImage both = printPlan("both.pdf");
    other->GetAbout()->m_Product.name = QStringLiteral("\n");
    const QImage one = printPlan("one.pdf");
    TestShots::Save(both, QStringLiteral("pricing_plan_both.png"));
    TestShots::Save(one, QStringLiteral("pricing_plan_one.png"));
    const int darkBoth = PlanWindowDarkPixels(both), darkOne = PlanWindowDarkPixels(one);
    // The frame alone is dark too; each box outline adds its own lines.
    const int frame = 2 * (planSize.width() + planSize.height());
    EXPECT_GT(darkOne, frame + 100);
    EXPECT_GT(darkBoth, darkOne + 100);

    // Tilted, a box shows its side below its top from above: whole (a name beginning with a
    // carriage return) both outlines and the edge between them are drawn, as an outline one frame.
    kept->GetAbout()->m_vAngles = {0.6f, 0, 0};
    kept->GetAbout()->UpdateMatrix();
    tree->ApplyAllMatrices();
    form->D3DApp()->Render();
    kept->GetAbout()->m_Product.name = QStringLiteral("\rКоробка");
    const QImage whole = printPlan("whole.pdf");
    kept->GetAbout()->m_Product.name = QStringLiteral("Коробка");
    const QImage outline = printPlan("outline.pdf");
    TestShots::Save(whole, QStringLiteral("pricing_plan_whole.png"));
    TestShots::Save(outline, QStringLiteral("pricing_plan_outline.png"));
    EXPECT_GT(PlanWindowDarkPixels(whole), PlanWindowDarkPixels(outline) + 100);
}
