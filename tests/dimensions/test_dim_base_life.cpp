// The dimension base's life around its items: the editing state closing texts, a clear, the
// style file at the end, the perspective view and the symbol scale beside the draft window.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeStyle.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_base_life {

// A 600 mm overall dimension placed by three clicks, its line at y = 50.
void PlaceOverall(TSizeBaze &base)
{
    base.StartCreate(1, 0, 1);
    for (QPoint p : {QPoint(700, 100), QPoint(100, 100), QPoint(400, 50)}) {
        base.MouseMove(0, p.x(), p.y());
        base.MouseDown(0, 0, p.x(), p.y());
        base.MouseUp(0, 0, p.x(), p.y());
    }
}

TEST(DimBaseLife, LeavingTheTypingOrTheSelectionForAnotherStateClosesThatText)
{
    TTopView views;
    for (const bool typed : {true, false}) {
        TSizeBaze base(&views);
        PlaceOverall(base);
        base.BeginEdit();
        PaintBase(base);
        TText3D &text = *base.Items()[0]->Texts.front();
        if (typed)
            text.BeginEdit(0);
        else
            text.Select();
        ASSERT_EQ(GetSizeState(), typed ? 3 : 4);
        const int renders = views.Renders;
        // The toolbar's stop: the state goes to 0 straight away.
        base.SetSizeState(0);
        EXPECT_EQ(GetSizeState(), 0) << typed;
        EXPECT_FALSE(text.Editing) << typed;
        EXPECT_FALSE(text.Selected) << typed;
        EXPECT_EQ(base.EditedText(), nullptr) << typed;
        EXPECT_EQ(base.SelectedText, nullptr) << typed;
        EXPECT_GT(views.Renders, renders) << typed;
    }
}

// Selecting one label while another is typed: the typing ends, and deselecting gives back the
// editing state, not the typing of a text no longer typed.
TEST(DimBaseLife, SelectingALabelWhileAnotherIsTypedGivesBackTheEditingState)
{
    TTopView views;
    TSizeBaze base(&views);
    PlaceOverall(base);
    PlaceOverall(base);
    base.BeginEdit();
    PaintBase(base);
    TText3D &typed = *base.Items()[0]->Texts.front();
    TText3D &picked = *base.Items()[1]->Texts.front();
    typed.BeginEdit(0);
    picked.Select();
    EXPECT_FALSE(typed.Editing);
    EXPECT_EQ(GetSizeState(), 4);
    picked.Deselect();
    EXPECT_EQ(GetSizeState(), 2);
    base.EndEdit();
}

TEST(DimBaseLife, ClearingTheSizesLeavesTheRenderToTheCaller)
{
    TTopView views;
    TSizeBaze base(&views);
    PlaceOverall(base);
    PlaceOverall(base);
    // Creation still runs: the item under construction goes too.
    ASSERT_EQ(GetSizeState(), 1);
    ASSERT_EQ(base.Items().size(), 3u);
    const int renders = views.Renders;
    base.ClearSizes();
    EXPECT_EQ(views.Renders, renders);
    EXPECT_TRUE(base.Items().empty());
    EXPECT_EQ(GetSizeState(), 0);
    // The flag is down again: the next deletion renders.
    PlaceOverall(base);
    base.BeginEdit();
    base.DeleteSize(base.Items()[0].get());
    EXPECT_GT(views.Renders, renders);
    base.EndEdit();
}

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DimBaseLife, TheStyleGoesBackToItsFileWhenTheBaseGoes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SizeBaze.dat"));
    TTopView views;
    {
        // A style as loaded is in its file already (here: the defaults of no file).
        TSizeBaze base(&views);
        LoadSettings(base, file);
    }
    EXPECT_FALSE(QFile::exists(file));
    {
        TSizeBaze base(&views);
        LoadSettings(base, file);
        base.Precision = 2;
        base.ArrowWidth = 9;
    }
    const QByteArray bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), 84);
    // Arrow width 9.0f at 68, height 1.95f at 72, decimals 2 at 76, switches 22 at 80.
    EXPECT_EQ(bytes.mid(68), Le(9.0f) + Le(1.95f) + Le<int32_t>(2) + Le<int32_t>(22));
    EXPECT_EQ(bytes.mid(28, 15), QByteArray("Times New Roman"));
}

// A record applied: the snap mask follows the switches, a negative decimals value is ignored
// and the items are made again with the new arrows.
TEST(DimBaseLife, AStyleAppliedDerivesTheSnapMaskAndRefreshesTheItems)
{
    TTopView views;
    TSizeBaze base(&views);
    PlaceOverall(base);
    base.BeginEdit();
    PaintBase(base);
    ASSERT_FALSE(base.Items()[0]->Dirty);
    base.Precision = 1;
    TSettingsSizeBaze style = StyleFromBase(base);
    style.Precision = -1;
    style.SnapFlags = 2 | 64 | 1024;
    StyleToBase(style, base);
    EXPECT_EQ(base.Precision, 1);
    EXPECT_EQ(base.SnapFlags, 2 | 64 | 1024);
    EXPECT_EQ(base.SnapMask, 16u | 1 | 2 | 256);
    EXPECT_TRUE(base.Items()[0]->Dirty);
    base.EndEdit();
}

struct TPerspectiveView : TTopView {
    bool IsPerspective(int) const override { return true; }
};

TEST(DimBaseLife, ThePerspectiveViewOfTheMainWindowShowsNoItemButKeepsThemFresh)
{
    TPerspectiveView views;
    TSizeBaze base(&views);
    PlaceOverall(base);
    base.BeginEdit();
    // Refreshed before every render, so they are drawn anew when they show in an axis view.
    PaintBase(base);
    base.Items()[0]->Dirty = false;
    base.BeforeRender();
    EXPECT_TRUE(base.Items()[0]->Dirty);
    const QImage image = PaintBase(base);
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
    EXPECT_TRUE(base.Items()[0]->Dirty);
    EXPECT_FALSE(base.IsDraftBase());

    // The draft window's base draws in every view.
    TSizeBaze::SetDraftBase(&base);
    EXPECT_NE(PaintBase(base), white);
    EXPECT_FALSE(base.Items()[0]->Dirty);
    TSizeBaze::SetDraftBase(nullptr);
    base.EndEdit();
}

TEST(DimBaseLife, BesideTheDraftWindowTheMainBasesSymbolsGrowWithTheZoom)
{
    TTopView views;
    TSizeBaze base(&views);
    PlaceOverall(base);
    base.StopCreate();
    PaintBase(base);
    EXPECT_EQ(base.SymbolScale, 1.0); // no draft window: the scale stays
    {
        TSizeBaze draft(&views);
        draft.SymbolScale = 0.5;
        TSizeBaze::SetDraftBase(&draft);
        ASSERT_TRUE(TSizeBaze::DraftWindowExists());
        for (const double ppmm : {1.0, 2.0}) {
            views.PixelsPerMm = ppmm;
            PaintBase(base);
            EXPECT_DOUBLE_EQ(base.SymbolScale, std::sqrt(ppmm * 54 / 14)) << ppmm;
        }
        PaintBase(draft);
        EXPECT_EQ(draft.SymbolScale, 0.5);
    }
    // The draft window's base gone: no draft window any more.
    EXPECT_FALSE(TSizeBaze::DraftWindowExists());
}

}
