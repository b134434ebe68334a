#pragma once
// A cabinet whose slot 9 is a real root section (fronts and verticals stand-ins of size 0), and
// the stored images of interior parts written field by field from the tables.
#include "CupboardFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/Interior/Verticals.h"

// Every cut of a stored cabinet block (every `step` bytes) is refused and leaves neither a
// cabinet nor a part behind.
template <class Tree> void ExpectEveryCutRefused(const QByteArray &bytes, int32_t key, Tree *tree, int step)
{
    const std::size_t parts = TDependPanel::Parts().size();
    TCupboard::TBlockMemoryCupboard &block = TCupboard::Block();
    block.Key = key;
    block.Tree = tree;
    for (int n = 0; n < bytes.size(); n += step) {
        auto cut = InfoFurniture::TMemoryCursor::ForRead(bytes.constData(), std::size_t(n));
        EXPECT_THROW(block.Memory(&cut, InfoFurniture::MEMORY_READ, 0), NkError) << n;
        ASSERT_TRUE(TCupboard::Cupboards().empty()) << n;
        ASSERT_EQ(TDependPanel::Parts().size(), parts) << n;
    }
}

namespace InteriorBytes {

inline QByteArray EvenBytes(bool even, uint32_t version = 2, uint32_t o = 0)
{
    return Block("TSettinsBorders", version, o, version == 1 ? QByteArray() : TFixture().U8(even).Bytes);
}

// "TBorderSection" v1, or v0 with the bare base number.
inline QByteArray BorderBytes(TBorderSection *b, uint32_t o = 0, uint32_t version = 1)
{
    TFixture f;
    f.Append(PartBytes(b, o)).U8(b->FVertical).Append(DimBytes(b->FRubric.get())).Append(DimBytes(b->GetPosition()));
    TDependPanel *base = b->FBase.GetPanel();
    const int32_t number = base ? base->FNumber : 999;
    if (version == 0) f.I32(number);
    f.Append(EvenBytes(b->FSection->FSettingsBorders->FIsEven, 2, o));
    if (version >= 1) f.Append(Block("TBasePanel", 1, o, TFixture().I32(number).U8(b->FBase.Side).Bytes));
    return Block("TBorderSection", version, o, f.Bytes);
}

inline QByteArray SheetBytes(TSheetSection *s, uint32_t o = 0)
{
    return Block("TSheetSection", 0, o, BorderBytes(s, o) + DimBytes(s->FRubricLeft.get()) + DimBytes(s->FRubricRight.get()));
}

// "TFrontPanel" of any stored version.
inline QByteArray FrontBytes(TFrontPanel *f, uint32_t version = 5, uint32_t o = 0, const QString (&hinges)[4] = {})
{
    TFixture x;
    x.Append(PartBytes(f, o));
    for (TDimension *d : {f->RubricLeft.get(), f->RubricRight.get(), f->RubricTop.get(), f->RubricBottom.get()}) x.Append(DimBytes(d));
    x.U8(f->FInset);
    for (TDependPanel *b : {f->BorderLeft, f->BorderRight, f->BorderTop, f->BorderBottom}) x.I32(b->FNumber);
    if (version == 1 || version == 2)
        for (const QString &h : hinges) x.Str(h);
    if (version >= 2) x.I32(f->FDepthMode);
    if (version >= 3) x.Str(f->FHingePattern).I32(f->FHingeSide);
    if (version >= 4) x.U8(f->FHasHandle).F64(f->FHandleX).F64(f->FHandleY).Str(f->FHandleName);
    if (version >= 5) x.I32(f->FHandleKey);
    return Block("TFrontPanel", version, o, x.Bytes);
}

// A part's block as written, and read back into a part.
inline QByteArray Written(TDependPanel *p)
{
    QByteArray bytes(static_cast<qsizetype>(p->Serialize(nullptr, InfoFurniture::MEMORY_COUNT, 0)), '\0');
    InfoFurniture::TMemoryCursor out = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    p->Serialize(&out, InfoFurniture::MEMORY_WRITE, 0);
    EXPECT_TRUE(out.AtEnd());
    return bytes;
}
inline void ReadInto(TDependPanel *p, const QByteArray &bytes)
{
    InfoFurniture::TMemoryCursor in = InfoFurniture::TMemoryCursor::ForRead(bytes);
    p->Serialize(&in, InfoFurniture::MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
}

// "TSectionCupboard" v1 (v0 without the element key).
inline QByteArray SectionBytes(TSectionCupboard *s, uint32_t o = 0, uint32_t version = 1)
{
    TFixture f;
    f.Append(PartBytes(s, o)).I32(static_cast<int32_t>(s->FSheets.size()));
    for (TSheetSection *sheet : s->FSheets) f.Append(SheetBytes(sheet, o));
    f.I32(0).I32(static_cast<int32_t>(s->FBorders.size()));
    for (TBorderSection *b : s->FBorders) f.Append(BorderBytes(b, o));
    f.I32(static_cast<int32_t>(s->FChilds.size()));
    for (TSectionCupboard *c : s->FChilds) f.Append(SectionBytes(c, o, version));
    if (version >= 1) f.I32(-1);
    return Block("TSectionCupboard", version, o, f.Bytes);
}

}

class InteriorFixture : public CupboardFixture {
protected:
    void SetUp() override
    {
        CupboardFixture::SetUp();
        StandIn().MakePart = [](TCupboard *c, int slot) -> TDependPanel * {
            if (slot == TCupboard::Section) return new TSectionCupboard(c, &c->FSizes, c->FTree, nullptr);
            if (slot == TCupboard::Fronts) return new TFrontPanels(c, &c->FSizes, c->FTree);
            if (slot == TCupboard::Verticals) return new TVerticalPanels(&c->FSizes, c->FTree, c);
            auto *p = new TStandInPart(c, &c->FSizes, c->FTree);
            for (int i = 0; i < 3; ++i) p->FSize.Axis(i)->SetAbsValue(0);
            return p;
        };
        catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
        catalogue.Install(scene.get());
    }
    // 0.896 x 0.7 x 0.5 of 16 mm boards: an interior 0.864 wide from x 0.016.
    TCupboard *Build(const std::function<void(TCupboard *)> &more = {})
    {
        return TCupboardBuilder(tree).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.896);
            c->FSizes.Y.SetValue(0.7);
            c->FSizes.Z.SetValue(0.5);
            defaults.Section.PlateMaterial = QStringLiteral("ЛДСП 16");
            defaults.Border.PlateMaterial = QStringLiteral("ЛДСП 16");
            defaults.Sheet.PlateMaterial = QStringLiteral("ЛДСП 16");
            defaults.Front.PlateMaterial = QStringLiteral("ЛДСП 16");
            // The drawers' own defaults: without them a drawer's walls would take whatever plate
            // the last assign panel of an earlier cabinet had, and none in the first cabinet.
            TBoxPanel::TSettings &box = defaults.Box;
            for (QString *plate : {&box.LeftPlate, &box.RightPlate, &box.BackPlate, &box.FrontPlate, &box.BottomPlate, &box.FacadePlate})
                *plate = QStringLiteral("ЛДСП 16");
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
                if (i != TCupboard::Section) c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            if (more) more(c);
        });
    }
    static TSectionCupboard *Root(TCupboard *c) { return Interior::RootSection(c); }
    // A partition, a shelf right of it, a door on each side.
    static void PartitionShelfAndDoors(TCupboard *c)
    {
        TSectionCupboard *root = Root(c);
        root->AddBorder(true, 0.424);
        root->FChilds[1]->AddSheet(0.3);
        TFrontPanels *set = Fronts(c);
        set->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.002);
        set->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.002);
    }
    // 1.0 x 2.0 x 0.6: a partition, three shelves left of it, three drawers right, a door on the
    // left (the cabinet of bench/cupboard's project).
    static void ShelvesAndDrawers(TCupboard *c)
    {
        c->FSizes.X.SetValue(1.0);
        c->FSizes.Y.SetValue(2.0);
        c->FSizes.Z.SetValue(0.6);
        TSectionCupboard *root = Root(c);
        root->AddBorder(true, 0.492);
        for (double y : {0.9, 1.3, 1.7}) root->FChilds[0]->AddSheet(y);
        for (int d = 0; d < 3; ++d) root->FChilds[1]->AddBox();
        static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts])->AddFront(root->FChilds[0]);
    }
    static TFrontPanels *Fronts(TCupboard *c) { return static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]); }
    // An undo step around `edit`, with the section kinds recorded; false when it recorded nothing.
    static bool Step(const std::function<void()> &edit)
    {
        UndoRedo::BeginAdd(1, QStringLiteral("interior"));
        for (uint32_t k = 24; k <= 29; ++k) UndoRedo::EnableKind(k);
        UndoRedo::EnableKind(TDependPanel::UndoPresence);
        edit();
        return UndoRedo::EndAdd(nullptr) != nullptr;
    }

    TTestCatalogue catalogue;
};

// The same with the cabinets listening to the scene and its information tree, as in the program.
class InteriorSceneFixture : public InteriorFixture {
protected:
    std::vector<Events::TLink> cabinetLinks;
    void SetUp() override
    {
        InteriorFixture::SetUp();
        cabinetLinks = TCupboard::ConnectCupboards(scene.get());
        Keep(TCupboard::JoinInfoTree(*tree));
    }
    void TearDown() override
    {
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        InteriorFixture::TearDown();
    }
};

// One cabinet made by hand (no rules run), with its root section and front set at hand.
class InteriorCabinet : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        cabinet = NewCupboard(GroupKey());
        root = Root(cabinet);
        fronts = Fronts(cabinet);
    }
    TCupboard *cabinet = nullptr;
    TSectionCupboard *root = nullptr;
    TFrontPanels *fronts = nullptr;
};
