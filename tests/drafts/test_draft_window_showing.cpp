// A document brought onto the draft window: its panes fitted with one scale every time, its
// object told to the dimension base (bound to the drafted scene), and a layout shown the first
// time given its overall sizes when the setting is on.
#include "DraftWindowFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeStyle.h"
#include "dimensions/ui/FrameMechanic.h"
#include "framework/IniFile.h"
#include "framework/Serialization/MemoryCursor.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace test_draft_window_showing {

using namespace DraftWindowFixture;

TViewPanel *DocumentOfEntry(TDraftWindowDlg &w, int entry)
{
    for (TViewPanel &d : w.State().FDocuments)
        if (d.FTreeItem == entry) return &d;
    return nullptr;
}

int OverallCount(const Dimensions::TSizeBaze &base)
{
    return int(std::count_if(base.Items().begin(), base.Items().end(), [](const auto &item) { return item->Style == 1; }));
}

TEST(DraftShowing, ADocumentShownAgainIsFittedWithOneScale)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    const int wide = EntryOf(w, shown.Scene.Wide), tall = EntryOf(w, shown.Scene.Tall);
    w.ChooseEntry(wide);
    const double fitted = w.DrawingScale(0);
    ASSERT_GT(fitted, 0);
    // Zoomed far in, then left: the stored camera holds the zoom, the pane no drawing scale.
    w.SetCurrentView(0);
    w.SetDrawingScale(fitted * 3);
    ASSERT_NEAR(w.DrawingScale(0), fitted * 3, fitted * 1e-3);
    w.ChooseEntry(tall);
    TViewPanel *d = DocumentOfEntry(w, wide);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->FFresh[size_t(d->FLayout)], 0);
    d->FScale.fill(0);
    w.ChooseEntry(wide);
    EXPECT_NEAR(w.DrawingScale(0), fitted, fitted * 0.02);
    // A pane's drawing scale stays through the fit.
    w.SetCurrentView(0);
    w.SetDrawingScale(0.1);
    w.ChooseEntry(tall);
    w.ChooseEntry(wide);
    EXPECT_NEAR(w.DrawingScale(0), 0.1, 1e-3);
}

TEST(DraftShowing, TheBaseKnowsTheShownObjectAndFindsItemsInTheDraftedScene)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    Dimensions::TSizeBaze &base = shown.State.Baze();
    EXPECT_EQ(base.BindTree(), &shown.Scene.Tree);
    EXPECT_EQ(base.Tree(), w.DraftTree());
    // The assembly of two objects has none; an object's document has its own, shown alone.
    w.ChooseEntry(0);
    EXPECT_EQ(base.CurrentNode(), nullptr);
    EXPECT_FALSE(base.SingleObject());
    const size_t assembly = base.Items().size();
    w.ChooseEntry(EntryOf(w, shown.Scene.Tall));
    EXPECT_EQ(base.CurrentNode(), shown.Scene.Tall);
    EXPECT_TRUE(base.SingleObject());
    // Overall sizes placed on the tall box belong to it: they go from the wide box's drawing.
    ASSERT_GT(base.Items().size(), assembly);
    for (size_t i = assembly; i < base.Items().size(); ++i) EXPECT_EQ(base.Items()[i]->Node, shown.Scene.Tall);
    const auto shownItems = [&] {
        return std::count_if(base.Items().begin(), base.Items().end(), [](const auto &item) { return item->IsInView(item->View); });
    };
    EXPECT_GT(shownItems(), 0);
    const auto tallItems = base.Items().size();
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    EXPECT_EQ(base.CurrentNode(), shown.Scene.Wide);
    EXPECT_EQ(size_t(shownItems()), base.Items().size() - tallItems);
    w.ChooseEntry(0);
    EXPECT_EQ(size_t(shownItems()), assembly);
}

TEST(DraftShowing, AFreshLayoutGetsItsOverallSizesOnceWithTheSettingOn)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        QTemporaryDir dir;
        TTwoBoxes scene;
        TDraftState state;
        state.Baze().AutoSize = on;
        TDraftWindowDlg w(state, dir.path());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
        const int wide = EntryOf(w, scene.Wide);
        w.ChooseEntry(wide);
        const int placed = OverallCount(state.Baze());
        if (!on) {
            EXPECT_EQ(placed, 0);
            continue;
        }
        // Every pane gets them; the wide box's shown pane, from the front, its width and height.
        const int front = int(std::count_if(state.Baze().Items().begin(), state.Baze().Items().end(),
                                            [](const auto &item) { return item->Style == 1 && item->IsInView(0); }));
        EXPECT_EQ(front, 2);
        EXPECT_GT(placed, front);
        // Shown again, the layout is no longer fresh.
        w.ChooseEntry(EntryOf(w, scene.Tall));
        const int both = OverallCount(state.Baze());
        EXPECT_GT(both, placed);
        w.ChooseEntry(wide);
        EXPECT_EQ(OverallCount(state.Baze()), both);
        // The exploded view gets none.
        for (size_t i = 0; i < w.Listing().Entries.size(); ++i)
            if (w.Listing().Entries[i].Exploded && !w.Listing().Entries[i].Root) {
                w.ChooseEntry(int(i));
                break;
            }
        EXPECT_EQ(OverallCount(state.Baze()), both);
    }
}

// Another layout shown the first time puts no second set of overall sizes into a pane that
// has them: the panes are the same views in every layout, so the sizes would lie twice.
TEST(DraftShowing, AnotherLayoutAddsNoSecondSetOfOverallSizes)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    TDraftState &state = shown.State;
    state.Baze().AutoSize = true;
    w.ChooseEntry(EntryOf(w, shown.Scene.Wide));
    const auto inView = [&](int view) {
        return int(std::count_if(state.Baze().Items().begin(), state.Baze().Items().end(),
                                 [&](const auto &item) { return item->Style == 1 && item->IsInView(view); }));
    };
    int before[4];
    for (int v = 0; v < 4; ++v) before[v] = inView(v);
    ASSERT_GT(before[0], 0);
    w.SetLayoutType(4);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(inView(v), before[v]) << v;
}

// The switch lives in settings.ini beside the style file, section "SIZEBAZE", key "IsAutoSize".
TEST(DraftShowing, TheAutomaticSizesSwitchIsReadAndWrittenBesideTheStyle)
{
    QTemporaryDir dir;
    const QString style = dir.filePath(QStringLiteral("DraftSizeBaze.dat")), ini = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SIZEBAZE]\r\nIsAutoSize=0\r\n");
    }
    Dimensions::TSizeBaze base(nullptr);
    ASSERT_TRUE(base.AutoSize);
    // No style file: the switch is still read.
    Dimensions::LoadSettings(base, style);
    EXPECT_FALSE(base.AutoSize);
    base.AutoSize = true;
    ASSERT_TRUE(Dimensions::SaveSettings(base, style));
    EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("SIZEBAZE"), QStringLiteral("IsAutoSize"), QString()), QStringLiteral("1"));
}

}

namespace test_draft_window_showing {

// A layout chosen draws the entry anew; every refresh of the dimension toolbar brings the
// document buttons up to date.
TEST(DraftShowing, ALayoutRedrawsTheEntryAndTheToolbarsRefreshTheDocumentButtons)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    w.ChooseEntry(EntryOf(w, shown.Scene.Tall));
    ASSERT_EQ(w.DraftTree()->Count(), 1);
    w.DraftTree()->DeleteAll();
    w.SetLayoutType(4);
    EXPECT_EQ(w.DraftTree()->Count(), 1);
    EXPECT_EQ(w.LayoutType(), 4);
    TViewPanel *d = DocumentOfEntry(w, EntryOf(w, shown.Scene.Tall));
    ASSERT_TRUE(d);
    ASSERT_TRUE(w.IsPrint->isChecked());
    d->FIsPrint = 0;
    w.FrameMechanic1->Refresh();
    EXPECT_FALSE(w.IsPrint->isChecked());
}

}

namespace test_draft_window_showing {

// What a shown entry leaves: its items as stored and the values of those it shows, the drafted
// nodes' placements and the panes' drawing scales.
struct TShowing {
    QByteArray Items, Placements;
    QStringList Values;
    std::array<double, 4> Scales{};
};

void KeepPlacements(CFurnitureNode *n, QByteArray &out)
{
    for (; n; n = n->GetNext()) {
        out.append(reinterpret_cast<const char *>(&n->GetAbout()->m_mWorld), sizeof(D3DMATRIX));
        if (!n->IsChild()) KeepPlacements(n->GetChild(), out);
    }
}

TShowing Showing(TDraftWindowDlg &w, const Dimensions::TSizeBaze &base)
{
    w.FlushRender();
    TShowing s;
    s.Items = QByteArray(base.GetStreamSize(0), '\0');
    auto c = InfoFurniture::TMemoryCursor::ForWrite(s.Items);
    base.Write(c, 0);
    for (const auto &item : base.Items())
        if (auto *g = dynamic_cast<const Dimensions::TSizeGabarite *>(item.get()); g && g->Node == base.CurrentNode())
            s.Values << QString::number(g->View) + QLatin1Char(':') + g->ValueText;
    KeepPlacements(w.DraftTree()->GetFirst(), s.Placements);
    for (int v = 0; v < 4; ++v) s.Scales[size_t(v)] = w.DrawingScale(v);
    return s;
}

// An entry chosen again, after others, stands as its first showing left it (the layout fresh
// then, its overall sizes made, the panes fitted): the same values shown and placements, the
// scales of a fit made again from the kept cameras (each fit moves them by rounding); every later
// choice then stores the same items to the byte. The assembly's copies are placed by the choice alone,
// the boxes' also by the turn that straightens a single object.
TEST(DraftShowing, AnEntryChosenAgainStandsAsItsFirstShowingLeftIt)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    Dimensions::TSizeBaze &base = shown.State.Baze();
    shown.Scene.Wide->GetAbout()->m_vAngles = {0, 0.5f, 0};
    shown.Scene.Wide->GetAbout()->UpdateMatrix();
    shown.Scene.Tree.ApplyAllMatrices();
    const std::vector<int> entries{0, EntryOf(w, shown.Scene.Wide), EntryOf(w, shown.Scene.Tall)};
    std::vector<TShowing> fresh, chosen;
    for (const int entry : entries) {
        w.ChooseEntry(entry);
        fresh.push_back(Showing(w, base));
    }
    ASSERT_GT(OverallCount(base), 0);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << entries[i] << ", round " << round);
            w.ChooseEntry(entries[i]);
            const TShowing again = Showing(w, base);
            EXPECT_EQ(again.Values, fresh[i].Values);
            EXPECT_EQ(again.Placements, fresh[i].Placements);
            for (size_t v = 0; v < 4; ++v) EXPECT_NEAR(again.Scales[v], fresh[i].Scales[v], fresh[i].Scales[v] * 1e-5);
            if (round == 0) {
                chosen.push_back(again);
                continue;
            }
            EXPECT_EQ(again.Items, chosen[i].Items);
        }
}

}
