// A material slot takes a catalogue material: the panel rules (the face sets the thickness, edge
// bands must fit it, edges follow the face), render values and texture placement from the
// catalogue rows, the way back from the mesh, and the slots travelling with the analysis
// record. The catalogue and the engine are fakes behind the slots' services.
#include "BoardMeshes.h"
#include "PanelFixture.h"
#include "TestSlotParts.h"

#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <QScopeGuard>
#include <cmath>
#include <map>

using namespace InfoAnalysis;

namespace test_slot_assignment {

// What the fake engine remembers of one material group: the last name, texture, view and state a
// slot gave it, plus the arguments of the last mapping that brought its own axes. Tests read it to
// see what reached the engine, and write State to play an engine that already has a placement.
struct TEngineGroup {
    QString Name, Texture;
    TInfoMaterial::TDataView View;
    TEXTURESTATE State;
    // Stays -1 until a mapping call brings a kind. A call without one just raises Maps.
    int16_t MappedKind = -1;
    D3DVECTOR MappedU{}, MappedV{};
    int Maps = 0;
};

// Puts maps in place of the catalogue and Groups in place of the engine, so that a call such as
// SetMaterial on a slot can be followed from the row it finds to the group it changes.
// PanelFixture supplies the scene, the tree and the boards.
class SlotFixture : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        TestSlotParts &s = SlotParts.emplace(*tree);
        // The finders hold references to the maps, so the rows filled in further down are found
        // although the finders are made first.
        s.PlateRow = Finder(Plates);
        s.EdgeRow = Finder(Edges);
        s.DecorRow = Finder(Decors);
        s.RenderRow = Finder(Renders);
        // An engine node can lack each of these links, so they are tested from left to right
        // before the mesh pointer is read.
        s.HasMesh = [](TInfoFurnitureNode *node) {
            CFurnitureNode *leaf = node->GetEngineNode();
            return leaf && leaf->IsChild() && leaf->GetData() && leaf->GetData()->m_pMesh;
        };
        s.SetGroup = [this](TInfoFurnitureNode *node, int32_t i, const QString &name, const QString &texture) {
            Group(node, i).Name = name;
            Group(node, i).Texture = texture;
        };
        s.SetGroupView = [this](TInfoFurnitureNode *node, int32_t i, const TInfoMaterial::TDataView &v) { Group(node, i).View = v; };
        s.GetTextureState = [this](TInfoFurnitureNode *node, int32_t i) { return Group(node, i).State; };
        s.SetTextureState = [this](TInfoFurnitureNode *node, int32_t i, const TEXTURESTATE &st) { Group(node, i).State = st; };
        // Like the engine: a fresh mapping puts the given axes in place and clears the placement.
        s.MapTexture = [this](TInfoFurnitureNode *node, int32_t i, const int16_t *kind, const D3DVECTOR *u, const D3DVECTOR *v) {
            TEngineGroup &g = Group(node, i);
            ++g.Maps;
            // Kind stands for all three pointers: a caller that passes it must pass both axes as
            // well, since they are read without a further check.
            if (kind) {
                g.MappedKind = *kind;
                g.MappedU = *u;
                g.MappedV = *v;
                g.State.MappingWord = uint16_t(*kind);
                g.State.AxisU = *u;
                g.State.AxisV = *v;
            }
        };
        // After the render name come the thickness in metres, two offsets as fractions, two tile
        // sizes in metres and the angle in radians. The thickness of 0.018 agrees with the test
        // boards, so this plate leaves their size alone.
        Plates[QStringLiteral("ДСП 18")] = {QStringLiteral("Бук"), 0.018, 0.1, 0.2, 2.8, 2.07, 3.14159265358979 / 2, false};
        Plates[QStringLiteral("ДСП 25")] = {QStringLiteral("Венге"), 0.025, 0, 0, 1, 1, 0, true};
        // Lies 0.0004 above the board thickness, a difference small enough for the panel to keep
        // its own.
        Plates[QStringLiteral("ДСП 18,4")] = {QStringLiteral("Клён"), 0.0184, 0, 0, 1, 1, 0, true};
        Edges[QStringLiteral("Кромка 18")] = {QStringLiteral("Орех"), 0.002, 0.018};
        Edges[QStringLiteral("Кромка 30")] = {QStringLiteral("Орех"), 0.002, 0.030};
        // Width comes before height here, and the slot turns them round: the height of 3.0 becomes
        // SizeU 3000 and the width of 2.0 becomes SizeV 2000.
        Decors[QStringLiteral("Обои")] = {QStringLiteral("Бумага"), 2.0, 3.0, 3.14159265358979, 0.5, 0.25, true};
        TSlotRenderRow render;
        // The row's first colour element is read back as View.Diffuse[1], so the colour in the
        // view starts one element later than in the row.
        render.Diffuse[0] = 0.5f;
        render.Transparence = 0.25f;
        render.Glossiness = 7;
        render.TextureFile = QStringLiteral("beech.jpg");
        render.IsTexture = true;
        Renders[QStringLiteral("Бук")] = render;
        // The map already holds a copy of the row, so this changes just the second one. "Венге"
        // keeps the file name "beech.jpg" but has its texture switched off, which shows that the
        // flag decides and not the name.
        render.IsTexture = false;
        Renders[QStringLiteral("Венге")] = render;
        s.Join();
    }
    void TearDown() override
    {
        // The parts were built on the base fixture's tree and are dropped before the base class
        // tears down.
        SlotParts.reset();
        PanelFixture::TearDown();
    }
    // Wraps a map as a lookup service. A found row is returned as a copy and an unknown name as an
    // empty optional. The function keeps a reference to the map, so the map has to outlive it.
    template <class Row> static std::function<std::optional<Row>(const QString &)> Finder(const std::map<QString, Row> &rows)
    {
        return [&rows](const QString &name) -> std::optional<Row> {
            const auto it = rows.find(name);
            return it == rows.end() ? std::nullopt : std::optional<Row>(it->second);
        };
    }
    // Reaching for a group creates it when it is new, even if the caller just reads. A test that
    // wants to know whether a group was touched must therefore ask Groups.count. Returned
    // references stay valid while other groups are added, because std::map does not move its
    // elements.
    TEngineGroup &Group(TInfoFurnitureNode *node, int32_t i) { return Groups[{node, i}]; }
    // A rectangular board: a panel with its plate slot and four edge slots.
    TInfoFurnitureNode *Panel()
    {
        CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), T));
        TInfoFurnitureNode *node = Info(leaf);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        return node;
    }
    // Takes the slots of the node's first analysis record, so the node must have been analysed and
    // have at least one. Fetch the list again after a record was read back rather than keeping
    // slot pointers.
    TInfoMaterials &Slots(TInfoFurnitureNode *node) { return node->InfoObjs.front()->Materials; }
    // Counts the list's events.
    void Watch(TInfoMaterials &list)
    {
        list.FOnBeforeChange.Connect(this, &SlotFixture::OnBefore);
        list.FOnAfterChange.Connect(this, &SlotFixture::OnAfter);
    }
    // Raised for an attempt, also when the material is then refused for its thickness; OnAfter
    // counts the assignments that went through.
    void OnBefore(TInfoMaterial *) { ++Before; }
    void OnAfter(TInfoMaterial *) { ++After; }

    // Declared before the maps, so without the reset in TearDown it would be destroyed after them,
    // while its finders still refer to them.
    std::optional<TestSlotParts> SlotParts;
    std::map<QString, TSlotPlateRow> Plates;
    std::map<QString, TSlotEdgeRow> Edges;
    std::map<QString, TSlotDecorRow> Decors;
    std::map<QString, TSlotRenderRow> Renders;
    std::map<std::pair<TInfoFurnitureNode *, int32_t>, TEngineGroup> Groups;
    QString Refused;
    int Before = 0, After = 0;
};

TEST_F(SlotFixture, AnalysedPanelsHaveASlotPerMaterialGroupReadFromTheMesh)
{
    TInfoFurnitureNode *node = Panel();
    TInfoMaterials &list = Slots(node);
    const Obj *mesh = node->InfoObjs.front()->GetObj();
    ASSERT_EQ(list.Count(), uint32_t(mesh->materials.Count()));
    // One plate slot and one slot for each of the four edges of a rectangle.
    ASSERT_EQ(list.Count(), 5u);
    for (uint32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Get(i)->Index(), int32_t(i));
    // The face slot measured the panel when no plate row names it; the edges copy it.
    EXPECT_NEAR(list.Get(0)->Sizes[2], T, 1e-6);
    EXPECT_NEAR(list.Get(3)->Sizes[2], T, 1e-6);

    std::vector<TInfoMaterial *> listed;
    // The flags of the two collectors have opposite senses. Here true adds the slots of hidden
    // nodes, while in CollectMaterials true leaves them out. So false here and true there both
    // mean visible slots, and the two lists have to agree.
    node->CollectSlots(listed, false);
    EXPECT_EQ(listed.size(), 5u);
    // The tree's collection reaches the same slots, in the same order.
    std::vector<TInfoMaterial *> collected;
    ASSERT_TRUE(node->GetTree());
    node->GetTree()->CollectMaterials(collected, true);
    EXPECT_EQ(collected, listed);
    node->SetVisible(false);
    // Emptied before the call, so that leftovers from the visible node cannot be taken for its
    // result.
    listed.clear();
    node->CollectSlots(listed, false);
    EXPECT_TRUE(listed.empty());
    collected.clear();
    node->GetTree()->CollectMaterials(collected, true);
    EXPECT_TRUE(collected.empty());
    node->GetTree()->CollectMaterials(collected, false);
    EXPECT_EQ(collected.size(), 5u);
    // The list is still empty from the hidden pass, so the five slots found now come from this
    // call.
    node->CollectSlots(listed, true);
    EXPECT_EQ(listed.size(), 5u);
}

TEST_F(SlotFixture, TheFaceMaterialSetsThePanelThicknessAndTheEdgesFollow)
{
    struct Case {
        const char *Name;
        QString Material;
        float Thickness;
        // Whether the face's change gives the edges their material again, which costs an edge its
        // own band.
        bool EdgesAgain;
    } cases[] = {
        {"a thicker plate", QStringLiteral("ДСП 25"), 0.025f, true},
        {"0.0004 thicker: kept", QStringLiteral("ДСП 18,4"), T, false},
        {"a placeholder holding a number", QStringLiteral("\n0,022\n"), 0.022f, true},
        {"a placeholder holding no number", QStringLiteral("\nabc\n"), T, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new board for each case, so that a thickness set by one case is not the starting point
        // of the next.
        TInfoFurnitureNode *node = Panel();
        TInfoMaterials &list = Slots(node);
        // The edge gets a band of its own first; whether it survives shows if the edges were given
        // again.
        list.Get(2)->SetMaterial(QStringLiteral("Кромка 18"));
        ASSERT_EQ(list.Get(2)->Name(), QStringLiteral("Кромка 18"));
        list.Get(0)->SetMaterial(c.Material);
        // The plate of 0.025 replaces 0.018 and resizes the panel, while 0.0184 is within the
        // tolerance and the size stays. The placeholder "\n0,022\n" is read with its decimal comma
        // as 0.022; "\nabc\n" yields no number and leaves the thickness as it was.
        EXPECT_NEAR(node->GetSize().z, c.Thickness, 1e-5);
        EXPECT_NEAR(list.Get(0)->Sizes[2], c.Thickness, 1e-6);
        const bool placeholder = c.Material.startsWith(QLatin1Char('\n'));
        // A placeholder leaves the slot without a name, whether or not a thickness could be read
        // from it. A plate within the tolerance is still taken by name.
        EXPECT_EQ(list.Get(0)->Name(), placeholder ? QString() : c.Material);
        // Edges given again follow the new face: their own band is dropped.
        EXPECT_EQ(list.Get(2)->Name(), c.EdgesAgain ? QString() : QStringLiteral("Кромка 18"));
        // Holds in the kept cases too: the edge's third size equals the panel thickness, whichever
        // way that was settled.
        EXPECT_NEAR(list.Get(1)->GetSizes()[2], c.Thickness, 1e-6);
    }
}

TEST_F(SlotFixture, AnEdgeBandMustFitThePanelThickness)
{
    TInfoFurnitureNode *node = Panel();
    TInfoMaterials &list = Slots(node);
    // Connected after the board was built, so the counters start with the first assignment below.
    Watch(list);
    TInfoMaterial *edge = list.Get(1);
    // The band is made for 0.030 and the panel is 0.018 thick. The attempt raises the
    // before-event, then ends without a name and without an after-event.
    edge->SetMaterial(QStringLiteral("Кромка 30"));
    EXPECT_EQ(edge->Name(), QString());
    EXPECT_EQ(Before, 1);
    EXPECT_EQ(After, 0);

    edge->SetMaterial(QStringLiteral("Кромка 18"));
    EXPECT_EQ(edge->Name(), QStringLiteral("Кромка 18"));
    // The second size of an edge slot is the thickness of the band itself, 0.002; the row's 0.018
    // is the panel thickness it fits.
    EXPECT_FLOAT_EQ(edge->Sizes[1], 0.002f);
    EXPECT_EQ(edge->RenderName(), QStringLiteral("Орех"));
    EXPECT_EQ(After, 1);
    // An accepted name goes to two places, the engine group and the material of the mesh, and the
    // two must agree.
    EXPECT_EQ(Group(node, 1).Name, QStringLiteral("Кромка 18"));
    EXPECT_EQ(node->InfoObjs.front()->GetObj()->materials[1].name, QStringLiteral("Кромка 18"));

    // The owner of the panel may refuse a plate: nothing changes and no after-event. The hook
    // is the node's own: another panel takes the same plate.
    Refused = QStringLiteral("ДСП 25");
    node->Settings.AllowMaterialChange = [this](TInfoFurnitureNode *, const QString &row, int32_t) { return row != Refused; };
    TInfoFurnitureNode *other = Panel();
    // The events of this panel are not counted, because Watch was called on the first panel's
    // list.
    Slots(other).Get(0)->SetMaterial(QStringLiteral("ДСП 25"));
    EXPECT_EQ(Slots(other).Get(0)->Name(), QStringLiteral("ДСП 25"));
    // Compared with the name from before the refusal, since this test has given the face no plate.
    const QString face = list.Get(0)->Name();
    list.Get(0)->SetMaterial(QStringLiteral("ДСП 25"));
    EXPECT_EQ(list.Get(0)->Name(), face);
    EXPECT_NEAR(node->GetSize().z, T, 1e-5);
    // Still the 1 from the accepted edge band: the refused plate added nothing.
    EXPECT_EQ(After, 1);
}

TEST_F(SlotFixture, EdgesShowTheFaceMaterialOnlyInThePlanners)
{
    // The view's regime, and the base regime for the roots.
    struct ViewRegimes : IInfoRegimes {
        int32_t Regime = 0;
        std::optional<int32_t> ViewRegime(TInfoFurnitureTree &) const override { return Regime; }
    } regimes;
    tree->Parts.Regimes = &regimes;
    // The tree holds a plain pointer to the local regimes object. The guard is declared after that
    // object and so runs first, also when the test leaves early.
    const auto taken = qScopeGuard([this] { tree->Parts.Regimes = nullptr; });
    for (int32_t regime : {0, 1, 2, 3}) {
        SCOPED_TRACE(regime);
        regimes.Regime = regime;
        TInfoFurnitureNode *node = Panel();
        TInfoMaterials &list = Slots(node);
        list.Get(0)->SetMaterial(QStringLiteral("ДСП 18"));
        // Giving an edge the face's own material and giving it no material come to the same: the
        // edge has no name of its own. What it shows then depends on the regime, the face's "Бук"
        // in 1 and 2 and nothing in 0 and 3.
        for (const QString &name : {QStringLiteral("ДСП 18"), QString()}) {
            list.Get(3)->SetMaterial(name);
            EXPECT_EQ(list.Get(3)->Name(), QString());
            EXPECT_EQ(list.Get(3)->RenderName(), regime == 1 || regime == 2 ? QStringLiteral("Бук") : QString());
        }
    }
}

TEST_F(SlotFixture, CatalogueRowsGiveRenderValuesTextureAndPlacement)
{
    TInfoFurnitureNode *node = Panel();
    TInfoMaterial *face = Slots(node).Get(0);
    face->SetMaterial(QStringLiteral("ДСП 18"));
    EXPECT_EQ(face->RenderName(), QStringLiteral("Бук"));
    // Stays bound to the group through the later assignments, so each check below sees the latest
    // state.
    TEngineGroup &g = Group(node, 0);
    EXPECT_EQ(g.Texture, QStringLiteral("beech.jpg"));
    EXPECT_FLOAT_EQ(g.View.Diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(g.View.Glossiness, 7);
    EXPECT_EQ(g.View.IsCatalogue, 1);
    // Plate texture values: metres to millimetres, fractions to per cent, radians to degrees.
    EXPECT_FLOAT_EQ(g.State.TileSizeU, 2800);
    EXPECT_FLOAT_EQ(g.State.TileSizeV, 2070);
    EXPECT_FLOAT_EQ(g.State.OffsetU, 10);
    EXPECT_FLOAT_EQ(g.State.OffsetV, 20);
    EXPECT_NEAR(g.State.Angle, 90, 1e-4);
    EXPECT_EQ(g.State.SpareFlag, 0);
    TInfoMaterial::TDataState state;
    face->GetDataState(state);
    // The row's angle comes back as the base angle. The slot's own Angle is counted from there and
    // is 0, although the engine group stands at 90.
    EXPECT_NEAR(state.BaseAngle, 90, 1e-4);
    EXPECT_NEAR(state.Angle, 0, 1e-4);

    // A row without texture leaves the group without one; an unknown name falls back to the
    // default render values.
    face->SetMaterial(QStringLiteral("ДСП 25"));
    EXPECT_EQ(g.Texture, QString());
    face->SetMaterial(QStringLiteral("Нет такого"));
    // The unknown name is kept on the slot; what it lacks is a row, so there is no render name
    // either.
    EXPECT_EQ(face->Name(), QStringLiteral("Нет такого"));
    EXPECT_EQ(face->RenderName(), QString());
    EXPECT_FLOAT_EQ(g.View.IorBase, 1.05f);
    EXPECT_FLOAT_EQ(g.View.Diffuse[1], 0);
    // A textured row, then a name the catalogue does not know: no texture of the last row stays.
    face->SetMaterial(QStringLiteral("ДСП 18"));
    ASSERT_EQ(g.Texture, QStringLiteral("beech.jpg"));
    face->SetMaterial(QStringLiteral("Нет такого"));
    EXPECT_EQ(g.Texture, QString());
    EXPECT_EQ(node->InfoObjs.front()->GetObj()->materials[0].textureName, QString());
    // The material the group shows already, unknown to the catalogue, keeps the object's texture.
    Obj *mesh = node->InfoObjs.front()->GetObj();
    // Set on the mesh by hand while the slot already has this name. The assignment below therefore
    // changes no material, unlike the step from "ДСП 18" above, which dropped the texture.
    mesh->materials[0].textureName = QStringLiteral("oak.jpg");
    face->SetMaterial(QStringLiteral("Нет такого"));
    EXPECT_EQ(g.Texture, QStringLiteral("oak.jpg"));
    EXPECT_EQ(mesh->materials[0].textureName, QStringLiteral("oak.jpg"));

    // Edge bands are mapped along the panel's edges with kind 4.
    Slots(node).Get(1)->SetMaterial(QStringLiteral("Кромка 18"));
    EXPECT_EQ(Group(node, 1).MappedKind, 4);

    MATERIALRECORD record;
    TInfoMaterial::TDataView view;
    view.Transparence = 0.25f;
    view.ToMeshMaterial(record);
    // Transparence is turned into opacity for the alphas, 1 - 0.25 = 0.75, but goes into
    // Absorption[3] unchanged. The specular and IorBase values checked here are the defaults of a
    // new view.
    EXPECT_FLOAT_EQ(record.Material[3], 0.75f);   // diffuse alpha
    EXPECT_FLOAT_EQ(record.Material[7], 0.75f);   // ambient alpha
    EXPECT_FLOAT_EQ(record.Material[8], 128.0f / 255);  // specular red
    EXPECT_FLOAT_EQ(record.Absorption[3], 0.25f);
    EXPECT_FLOAT_EQ(record.IorBase, 1.05f);
}

TEST_F(SlotFixture, DecorAndProfileNodesPlaceTheirTextures)
{
    TInfoFurnitureNode *decor = Panel();
    // The type decides which rows the slot looks up: as a decor it finds "Обои", which is not
    // among the plates.
    decor->SetType(TInfoFurnitureNode::TypeDecor);
    TInfoMaterial *slot = Slots(decor).Get(0);
    slot->SetMaterial(QStringLiteral("Обои"));
    TInfoMaterial::TDataState state;
    slot->GetDataState(state);
    EXPECT_FLOAT_EQ(state.SizeU, 3000);  // from the height
    EXPECT_FLOAT_EQ(state.SizeV, 2000);  // from the width
    // The row's moves are fractions and the state has per cent, so 0.5 becomes 50 and 0.25 becomes
    // 25.
    EXPECT_FLOAT_EQ(state.MoveU, 50);
    EXPECT_FLOAT_EQ(state.MoveV, 25);
    // For a decor the row's angle arrives as the state's own Angle, pi giving 180, and not as a
    // base angle as with a plate.
    EXPECT_NEAR(state.Angle, 180, 1e-3);
    EXPECT_EQ(slot->RenderName(), QStringLiteral("Бумага"));

    TInfoFurnitureNode *profile = Panel();
    profile->SetType(7);
    TInfoMaterial *p = Slots(profile).Get(0);
    TInfoMaterial::TDataState given;
    given.IsCatalogue = 1;
    given.Angle = 5;
    given.Stretch = 0;
    p->SetDataState(given);
    const TEngineGroup &g = Group(profile, 0);
    // A profile's texture stands a quarter turn further in the engine: the given 5 is stored as
    // 95, and reading it back takes the 90 off again.
    EXPECT_FLOAT_EQ(g.State.Angle, 95);
    // The engine's flag is the reverse of Stretch here: 0 was given and 1 is stored.
    EXPECT_EQ(g.State.SpareFlag, 1);
    EXPECT_FLOAT_EQ(g.State.AxisU.x, 1);
    EXPECT_FLOAT_EQ(g.State.AxisV.y, 1);
    p->GetDataState(state);
    EXPECT_EQ(state.IsAxes, 0);
    // With u = (1, 0, 0) and v = (0, 1, 0) the product is (0, 0, 1), hence the 1 in the third
    // element.
    EXPECT_FLOAT_EQ(state.AxisW[2], 1);  // u x v of the engine's axes
    EXPECT_FLOAT_EQ(state.Angle, 5);
}

TEST_F(SlotFixture, ReadingFromTheMeshResolvesPlaceholders)
{
    struct Case {
        QString Stored, Name;
    } cases[] = {
        {QStringLiteral("\n-3\n"), QString()},
        {QStringLiteral("\nДуб\n"), QStringLiteral("Дуб")},
        {QStringLiteral("\nДуб"), QString()},
        {QStringLiteral("Ясень"), QStringLiteral("Ясень")},
    };
    TInfoFurnitureNode *node = Panel();
    node->SetType(TInfoFurnitureNode::TypeDecor);
    Obj *mesh = node->InfoObjs.front()->GetObj();
    TInfoMaterial *slot = Slots(node).Get(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored.toStdString());
        mesh->materials[0].name = c.Stored;
        // Plays a placement the engine already has. Reading the slot must take it over and not
        // reset it, so SizeU is 321 afterwards.
        Group(node, 0).State.TileSizeU = 321;
        slot->ReadFromObject();
        EXPECT_EQ(slot->Name(), c.Name);
        // The resolved name is written back to the mesh and the group, so the placeholder itself
        // does not remain there.
        EXPECT_EQ(mesh->materials[0].name, c.Name);
        EXPECT_EQ(Group(node, 0).Name, c.Name);
        TInfoMaterial::TDataState state;
        slot->GetDataState(state);
        EXPECT_FLOAT_EQ(state.SizeU, 321);
    }
}

TEST_F(SlotFixture, SlotsTravelWithTheRecord)
{
    TInfoFurnitureNode *node = Panel();
    Slots(node).Get(0)->SetMaterial(QStringLiteral("ДСП 18"));
    Slots(node).Get(2)->SetMaterial(QStringLiteral("Кромка 18"));
    TInfoObj &record = *node->InfoObjs.front();
    // The same Memory call runs twice, first without a cursor to count the bytes and then to write
    // them, so both passes have to agree on the size.
    const QByteArray image = WriteImage([&] { return record.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0); },
                                        [&](InfoFurniture::TMemoryCursor &c) { record.Memory(&c, InfoFurniture::MEMORY_WRITE, 0); });
    // Holds copies of the values, because the slots themselves are replaced before the comparison.
    struct TSeen {
        QString Name, Render;
        float Sizes[3];
        float Glossiness;
    };
    const auto seen = [&] {
        std::vector<TSeen> out;
        for (uint32_t i = 0; i < Slots(node).Count(); ++i) {
            TInfoMaterial *slot = Slots(node).Get(i);
            TInfoMaterial::TDataView view;
            slot->GetDataView(view);
            out.push_back({slot->Name(), slot->RenderName(), {slot->Sizes[0], slot->Sizes[1], slot->Sizes[2]}, view.Glossiness});
        }
        return out;
    };
    const std::vector<TSeen> before = seen();
    // Read back over fresh slots: they come from the block and take their materials again.
    Slots(node).SetCount(5);
    // With the engine groups wiped, the checks at the end can pass only if reading the record
    // gives the names and textures to the engine again.
    for (auto &[key, group] : Groups) group.Name = group.Texture = QString();
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
    record.Memory(&cursor, InfoFurniture::MEMORY_READ, 0);
    // Reading has to use up exactly what was written; a remainder would shift whatever follows the
    // record in a larger stream.
    EXPECT_TRUE(cursor.AtEnd());
    const std::vector<TSeen> after = seen();
    // Fatal, because the loop indexes both lists with one counter.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].Name, before[i].Name);
        EXPECT_EQ(after[i].Render, before[i].Render);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(after[i].Sizes[k], before[i].Sizes[k]);
        EXPECT_FLOAT_EQ(after[i].Glossiness, before[i].Glossiness);
    }
    EXPECT_EQ(Slots(node).Get(2)->Name(), QStringLiteral("Кромка 18"));
    EXPECT_EQ(Group(node, 0).Texture, QStringLiteral("beech.jpg"));
    EXPECT_EQ(Group(node, 2).Name, QStringLiteral("Кромка 18"));
}

// The slots of each tree read the rows and change the engine groups their own tree was given:
// a second document in the process takes its own plate without touching the first's, and a tree
// given neither knows no row and only names its mesh part.
TEST_F(SlotFixture, EachTreesSlotsUseTheRowsAndEngineGroupsOfTheirOwnTree)
{
    const QString plate = QStringLiteral("ДСП 18");
    // Makes an info tree for a scene and connects the panel analysis, without which its boards
    // would not become panels with slots. The result is null if no tree could be made.
    const auto analysedTree = [](CFurnitureTree &scene) {
        TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&scene);
        if (info) InfoAnalysis::ConnectPanelAnalysis(*info);
        return info;
    };
    CFurnitureTree secondScene(&engine), bareScene(&engine);
    TInfoFurnitureTree *second = analysedTree(secondScene);
    ASSERT_TRUE(second && analysedTree(bareScene));
    std::map<std::pair<TInfoFurnitureNode *, int32_t>, QString> secondGroups;
    // Declared after the scene and the group map it refers to, so it is destroyed before them.
    TestSlotParts secondSlots(*second);
    secondSlots.PlateRow = [&plate](const QString &name) -> std::optional<TSlotPlateRow> {
        if (name != plate) return std::nullopt;
        // The same plate name as in the fixture's catalogue but with another render name and 0.025
        // instead of 0.018, so a lookup in the wrong tree's rows would show in both values.
        return TSlotPlateRow{QStringLiteral("Ясень"), 0.025, 0, 0, 1, 1, 0, true};
    };
    secondSlots.HasMesh = [](TInfoFurnitureNode *) { return true; };
    secondSlots.SetGroup = [&](TInfoFurnitureNode *node, int32_t i, const QString &name, const QString &) {
        secondGroups[{node, i}] = name;
    };
    secondSlots.Join();

    TInfoFurnitureNode *mine = Panel();
    TInfoFurnitureNode *theirs = Info(BoardIn(secondScene, Extrude(RectCap(0.6f, 0.4f), T)));
    TInfoFurnitureNode *bare = Info(BoardIn(bareScene, Extrude(RectCap(0.6f, 0.4f), T)));
    for (TInfoFurnitureNode *node : {mine, theirs, bare}) {
        ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        Slots(node).Get(0)->SetMaterial(plate);
        EXPECT_EQ(Slots(node).Get(0)->Name(), plate);
    }
    EXPECT_EQ(Slots(mine).Get(0)->RenderName(), QStringLiteral("Бук"));
    EXPECT_NEAR(mine->GetSize().z, T, 1e-5);
    EXPECT_EQ(Group(mine, 0).Name, plate);
    EXPECT_EQ(Slots(theirs).Get(0)->RenderName(), QStringLiteral("Ясень"));
    EXPECT_NEAR(theirs->GetSize().z, 0.025f, 1e-5);
    EXPECT_EQ(secondGroups[std::make_pair(theirs, 0)], plate);
    // Asked with count, which adds nothing. Group or operator[] would create the very entry whose
    // absence is checked.
    EXPECT_EQ(secondGroups.count({mine, 0}), 0u);
    EXPECT_EQ(Groups.count({theirs, 0}), 0u);
    // No rows, no engine: the name stays, the mesh part takes it, the board keeps its thickness.
    EXPECT_TRUE(Slots(bare).Get(0)->RenderName().isEmpty());
    EXPECT_NEAR(bare->GetSize().z, T, 1e-5);
    EXPECT_EQ(bare->InfoObjs.front()->GetObj()->materials[0].name, plate);
    // Both counts are unsigned, so a sum of 0 means that neither map has an entry for the bare
    // tree's board.
    EXPECT_EQ(Groups.count({bare, 0}) + secondGroups.count({bare, 0}), 0u);
}

} // namespace test_slot_assignment
