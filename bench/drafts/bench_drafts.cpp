// The drafts' two heavy roads, each beside the plain work it rests on:
// - choosing the entry of a cabinet of 30 analysed panels (a bottom and 29 milled uprights) with
//   200 fitting holes: the copy, the holes, the grooves, the document and its panes, beside
//   writing and reading the same node through the objects image (goal: under 100 ms, within 4x);
// - twenty four-pane documents composed into a PDF from their rendered pictures, beside
//   QPdfWriter drawing the same 80 pictures at the same places (goal: under 2 s, within 1.5x);
//   rendering the pictures is timed apart.
#include "BoardMeshes.h"
#include <cstdio>
#include "Goal.h"
#include "TimeKeeper.h"
#include "InfoTreeTestUtil.h"

#include "drafts/DraftHoles.h"
#include "drafts/ui/DraftPageSink.h"
#include "drafts/ui/DraftWindowForm.h"
#include "engine/ui/ViewHost.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "framework/Serialization/MemoryCursor.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

constexpr float T = 0.018f;

// The cabinet: a bottom 620 x 400 and 29 uprights 300 high standing on it, every joint milled.
struct TCabinet {
    InfoEngine Engine;
    std::unique_ptr<CFurnitureTree> Scene;
    CRootNode *Cabinet = nullptr;
    std::vector<Drafts::TFittingHole> Holes;
    TCabinet()
    {
        InfoFurniture::EnableInfoTrees();
        Scene = std::make_unique<CFurnitureTree>(&Engine);
        TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(Scene.get());
        InfoAnalysis::ConnectPanelAnalysis(*info);
        std::vector<CFurnitureNode *> boards{Board(BoxBoard(0, 0, 0, 0.62f, 0.4f, T, 2))};
        for (int i = 0; i < 29; ++i) boards.push_back(Board(BoxBoard(0.01f + 0.02f * i, 0, T, T / 2, 0.4f, 0.3f, 0)));
        Scene->DeselectAll();
        for (CFurnitureNode *n : boards) Scene->Select(n);
        Cabinet = Scene->Group();
        Cabinet->GetAbout()->m_Product.name = QStringLiteral("Шкаф");
        Scene->DeselectAll();
        std::vector<TInfoFurnitureNode *> roots{Cabinet->GetInfoNode()};
        InfoJoints::AnalyseJoints(roots);
        for (auto &joint : info->Joints) {
            joint->FDataCutter.FIsCutter = true;
            joint->FDataCutter.FDepth = 0.008;
            joint->FDataCutter.FWidth = 0.004;
        }
        // 200 holes drilled into the bottom from above, 5 mm across and 10 deep.
        for (int k = 0; k < 200; ++k) {
            Drafts::TFittingHole h;
            h.Point = {0.005f + 0.003f * (k % 200), 0.05f + 0.3f * (k % 2), T};
            h.Direction = {0, 0, -1};
            h.Diameter = 0.005;
            h.Length = 0.010;
            h.World = IdentityMatrix();
            Holes.push_back(h);
        }
    }
    CDataNode *Board(shkaf object)
    {
        // A leaf of the program's scene carries the texture coordinates its engine mesh was
        // mapped with (the scene makes every mesh with its object as the source, and the mapping
        // writes them back); the fake engine maps nothing.
        MapBoxTexture(object.parts[0]);
        CDataNode *leaf = Scene->AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = QStringLiteral("Панель");
        leaf->GetData()->m_pMesh = Engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        InfoFurniture::AnalyseInfoNode(Scene.get(), leaf->GetKey());
        return leaf;
    }
};

// Two pieces of work timed in turns, each iteration running both and swapping which goes first:
// on a shared machine both sides of a ratio then meet the same load. Run one after the other,
// each for half a second, they meet different loads (the other programs' builds come and go), and
// their ratio swings far beyond the work's own.
struct TTurns {
    double First = 0, Second = 0;
    bool FirstLeads = true;
    template <class A, class B> void Run(A &&first, B &&second)
    {
        const auto timed = [](auto &&work, double &sum) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(work());
            sum += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        if (FirstLeads) timed(first, First), timed(second, Second);
        else timed(second, Second), timed(first, First);
        FirstLeads = !FirstLeads;
    }
    // The two times per iteration and their ratio as the benchmark's counters.
    void Report(benchmark::State &state, const char *first, const char *second) const
    {
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters[first] = First / n;
        state.counters[second] = Second / n;
        state.counters["ratio"] = Second > 0 ? First / Second : 0;
    }
};

// The cabinet kept to the end: the scene outlives the application's last event.
TCabinet &Cabinet()
{
    static TCabinet &cabinet = *new TCabinet;
    return cabinet;
}

// A draft window over the cabinet's scene, its entry found.
struct TChooser {
    QTemporaryDir Dir;
    Drafts::TDraftState Drafts;
    Drafts::TDraftWindowDlg Window{Drafts, Dir.path()};
    int Entry = -1;
    explicit TChooser(TCabinet &cabinet)
    {
        Window.FittingHolesOf = [&](CFurnitureNode *) { return cabinet.Holes; };
        Window.show();
        QApplication::processEvents();
        Window.FillObjectsTree(cabinet.Scene.get());
        const auto &entries = Window.Listing().Entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].Node == cabinet.Cabinet && !entries[i].Exploded) Entry = int(i);
    }
};

void BM_ChooseDraftEntry(benchmark::State &state)
{
    TChooser chooser(Cabinet());
    Drafts::TDraftWindowDlg &w = chooser.Window;
    const int entry = chooser.Entry;
    if (entry < 0) {
        state.SkipWithError("the cabinet is not listed");
        return;
    }
    // With `paint` (1), the four panes are drawn after each choice as the event loop would; with
    // 2 the entry was shown once before, so its first showing's overall sizes stand outside.
    const bool paint = state.range(0) == 1;
    if (state.range(0) == 2) w.ChooseEntry(entry);
    for (auto _ : state) {
        w.ChooseEntry(entry);
        if (paint) w.FlushRender();
    }
    state.counters["holes"] = double(w.Holes().size());
    state.counters["nodes"] = double(w.DraftTree() ? w.DraftTree()->Count() : 0);
}
BENCHMARK(BM_ChooseDraftEntry)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseDraftEntry)->Arg(1)->Name("BM_ChooseDraftEntryAndPaint")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseDraftEntry)->Arg(2)->Name("BM_ChooseDraftEntryShownBefore")->Unit(benchmark::kMillisecond);

// The copy alone: the node written into the objects image and read into a tree of its own.
size_t CopyThroughImage(TCabinet &cabinet)
{
    CFurnitureNode *nodes[1] = {cabinet.Cabinet};
    CFurnitureTree copy;
    QByteArray image(cabinet.Scene->MemorySizeNodes(nodes, 1, 1), '\0');
    auto writer = InfoFurniture::TMemoryCursor::ForWrite(image);
    cabinet.Scene->WriteNodes(nodes, 1, writer, 1);
    auto reader = InfoFurniture::TMemoryCursor::ForRead(image.constData(), writer.Offset());
    copy.ReadObjects(reader, CFurnitureTree::FreshKeys, 6);
    return size_t(copy.Count());
}

void BM_CopyNodeThroughImage(benchmark::State &state)
{
    static TCabinet &cabinet = *new TCabinet;
    for (auto _ : state) benchmark::DoNotOptimize(CopyThroughImage(cabinet));
}
BENCHMARK(BM_CopyNodeThroughImage)->Unit(benchmark::kMillisecond);

// Both sides of the ratio beside each other, in turns, in every iteration (as for the PDF below):
// the choice as `BM_ChooseDraftEntry/0` makes it, and the copy of the same cabinet.
void BM_ChooseBesideCopy(benchmark::State &state)
{
    TCabinet &cabinet = Cabinet();
    TChooser chooser(cabinet);
    if (chooser.Entry < 0) {
        state.SkipWithError("the cabinet is not listed");
        return;
    }
    TTurns turns;
    for (auto _ : state)
        turns.Run([&] { chooser.Window.ChooseEntry(chooser.Entry); return 0; }, [&] { return CopyThroughImage(cabinet); });
    turns.Report(state, "choose_ms", "copy_ms");
}
BENCHMARK(BM_ChooseBesideCopy)->Unit(benchmark::kMillisecond);

// Twenty boxes, each with a four-pane document marked for print; the pages kept in memory.
struct TTwentyPages {
    QTemporaryDir Dir;
    CFurnitureTree Tree;
    Drafts::TDraftState State;
    std::unique_ptr<Drafts::TDraftWindowDlg> Window;
    struct TKeptSink : Drafts::TDraftPageSink {
        void ShowModal() override {}
    } Sink;
    double RenderSeconds = 0;
    TTwentyPages()
    {
        for (int i = 0; i < 20; ++i) {
            CDataNode *leaf = Tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(1, 0, 0, 0))));
            leaf->GetAbout()->m_vScale = {0.3f + 0.05f * i, 0.7f, 0.5f};
            leaf->GetAbout()->m_vPosition = {1.5f * i, 0, 0};
            leaf->GetAbout()->UpdateMatrix();
            leaf->GetAbout()->m_Product.name = QStringLiteral("Деталь %1").arg(i + 1);
        }
        Tree.ApplyAllMatrices();
        Window = std::make_unique<Drafts::TDraftWindowDlg>(State, Dir.path());
        Window->show();
        QApplication::processEvents();
        Window->FillObjectsTree(&Tree);
        for (Drafts::TViewPanel &d : State.FDocuments) d.FIsPrint = 0;
        const auto &entries = Window->Listing().Entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].Root || entries[i].Exploded) continue;
            Window->ChooseEntry(int(i));
            Window->SetLayoutType(4);
            State.FDocuments[size_t(State.FCurrentDocument)].FIsPrint = 1;
        }
        const auto t0 = std::chrono::steady_clock::now();
        Window->PrintDocuments(Sink);
        RenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

TTwentyPages &Pages()
{
    static TTwentyPages &pages = *new TTwentyPages;
    return pages;
}

// The print road's renders: every page laid out and its panes rendered into the spool.
void BM_RenderTwentyDraftPages(benchmark::State &state)
{
    TTwentyPages &p = Pages();
    for (auto _ : state) {
        p.Sink.Pages.clear();
        p.Window->PrintDocuments(p.Sink);
    }
    state.counters["pages"] = double(p.Sink.Pages.size());
}
BENCHMARK(BM_RenderTwentyDraftPages)->Unit(benchmark::kMillisecond)->Iterations(2);

// The pages composed by the sink into a PDF, and the same pictures drawn at the same places by a
// plain loop; each returns the PDF's size.
qint64 ComposePdf(const TTwentyPages &p)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    p.Sink.PaintPages(writer);
    return out.size();
}

qint64 PlainPdf(const TTwentyPages &p)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    QPainter painter(&writer);
    for (size_t i = 0; i < p.Sink.Pages.size(); ++i) {
        if (i > 0) writer.newPage();
        const QRect page = painter.viewport();
        const QRectF area(page.left(), page.top(), page.width(), page.height() - page.height() / 12);
        for (const auto &pic : p.Sink.Pages[i].Pictures)
            painter.drawImage(QRectF(area.left() + pic.Left * area.width(), area.top() + pic.Top * area.height(),
                                     pic.Width * area.width(), pic.Height * area.height()),
                              pic.Image);
    }
    painter.end();
    return out.size();
}

void BM_ComposeTwentyPagesPdf(benchmark::State &state)
{
    TTwentyPages &p = Pages();
    size_t pictures = 0;
    for (const auto &page : p.Sink.Pages) pictures += page.Pictures.size();
    for (auto _ : state) benchmark::DoNotOptimize(ComposePdf(p));
    state.counters["pages"] = double(p.Sink.Pages.size());
    state.counters["pictures"] = double(pictures);
}
BENCHMARK(BM_ComposeTwentyPagesPdf)->Unit(benchmark::kMillisecond);

void BM_PlainPdfOfThePictures(benchmark::State &state)
{
    TTwentyPages &p = Pages();
    for (auto _ : state) benchmark::DoNotOptimize(PlainPdf(p));
}
BENCHMARK(BM_PlainPdfOfThePictures)->Unit(benchmark::kMillisecond);

// The two side by side, in turns in every iteration (see `TTurns`); the pictures' JPEG coding is
// nine tenths of both.
void BM_ComposeBesidePlainPdf(benchmark::State &state)
{
    TTwentyPages &p = Pages();
    TTurns turns;
    for (auto _ : state) turns.Run([&] { return ComposePdf(p); }, [&] { return PlainPdf(p); });
    turns.Report(state, "compose_ms", "plain_ms");
}
BENCHMARK(BM_ComposeBesidePlainPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeKeeper keeper([](const TTimeKeeper &k) {
        const double choose = k.Time("BM_ChooseDraftEntry/0"), copy = k.Time("BM_CopyNodeThroughImage");
        const double painted = k.Time("BM_ChooseDraftEntryAndPaint/1"), again = k.Time("BM_ChooseDraftEntryShownBefore/2");
        if (painted > 0) std::printf("choosing the entry and drawing its four panes: %.1f ms (no goal)\n", painted);
        if (choose > 0) PrintGoal("choosing the entry of 30 analysed panels", choose, TGoalRelation::Below, 100, " ms");
        // The ratio from the two taken in turns; from their own runs one after the other only
        // when the paired run was left out (those swing with the load).
        const double pairedChoice = k.Counter("BM_ChooseBesideCopy", "ratio");
        if (pairedChoice > 0)
            PrintGoal("choosing / copying the node through an image, in turns", pairedChoice, TGoalRelation::AtMost, 4);
        else if (choose > 0 && copy > 0)
            PrintGoal("choosing / copying the node through an image, own runs", choose / copy, TGoalRelation::AtMost, 4);
        if (again > 0 && copy > 0)
            std::printf("choosing an entry shown before: %.1f ms, %.1f x the copy (no goal of its own)\n", again, again / copy);
        const double compose = k.Time("BM_ComposeTwentyPagesPdf"), plain = k.Time("BM_PlainPdfOfThePictures");
        if (compose > 0) PrintGoal("twenty pages composed into a PDF", compose, TGoalRelation::Below, 2000, " ms");
        const double paired = k.Counter("BM_ComposeBesidePlainPdf", "ratio");
        if (paired > 0)
            PrintGoal("twenty pages into a PDF / the same pictures drawn, in turns", paired, TGoalRelation::AtMost, 1.5);
        else if (compose > 0 && plain > 0)
            PrintGoal("twenty pages into a PDF / the same pictures drawn, own runs", compose / plain, TGoalRelation::AtMost, 1.5);
        const double render = k.Time("BM_RenderTwentyDraftPages");
        if (render > 0) PrintGoal("rendering twenty draft pages", render, TGoalRelation::Below, 2000, " ms");
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    return 0;
}
