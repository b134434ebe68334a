// Placed fittings: the stored block against a hand-made image, binding on a joint of real
// boards, the setters with their undo, the hide brackets and the registry's hooks.
#include "FittingBytes.h"
#include "FittingsFixture.h"

#include "fittings/FittingNotices.h"
#include "framework/Serialization/InfoMemory.h"
#include "scene/NodeDeletionBar.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace InfoFurniture;

namespace test_fitting_master {

// Exercises TMasterFurniture from its stored form to its life in a scene: reading versions of its
// block, binding to joints and faces, offsets, undo, hiding and failed placement. MasterTest
// assembles images by hand and reads them into an empty master, FacialTest puts a handle on the
// left side of a cabinet, and FailedInsertTest swaps the model stored in a catalogue row. The
// tests share static registries, Masters() and AttachedMasters(), and the undo history, and many
// of them check that these hold just what they should. A master and its scene object are tied
// together: deleting either deletes the other unless ForgetNode parts them first.
class MasterTest : public FittingsFixture {
protected:
    // The stored model matrix: a turn and a shift, no two entries alike but the zeros.
    static float ModelMatrixValue(int i)
    {
        // A quarter turn about z, with the shift in entries 12 to 14. A transposed read would move
        // the shift and fail the comparison.
        static const float values[16] = {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.125f, -0.25f, 0.5f, 1.0f};
        return values[i];
    }
    // The "TMasterFurniture" image of the given version, its object the node of that key.
    static QByteArray MasterBlock(uint32_t v, int32_t key)
    {
        TFittingBytes b;
        b.I32(key).I32(2).Text(QStringLiteral("Ручка")).U8(1);
        // One hole: a count, then its block. The second group of three floats is the direction, 0,
        // 0, -1, which the reading test checks through Direction.z.
        b.I32(1).Raw(TFittingBytes::Block("TMasterFurniture::THoleFurniture", 0,
                                          TFittingBytes().F32(0.01f).F32(0.02f).F32(0.03f).F32(0).F32(0).F32(-1)
                                              .F64(0.005).F64(0.01).F64(0.002).B));
        // Every stored value differs from its default and from its neighbours: offsets, rotation,
        // both reverse flags set.
        b.F64(0.1).F64(-0.5).F64(0.25).U8(1).U8(1);
        b.I32(0);                            // figure references
        // Fields stand in stored order, not in the order of their versions: the base node of
        // version 8 comes before the type base of version 1, and the placement of version 7 comes
        // last of all. Moving a line here changes the image for every version that has the field.
        if (v >= 8) b.I32(-1);               // base node
        if (v >= 1) b.I32(3).F64(0.003);     // type base (2 when not stored), removal
        if (v >= 2) b.U8(1);                 // centred
        if (v >= 3) b.U8(1);                 // on the other side
        if (v >= 4) b.U8(0);                 // no identity
        if (v >= 9) b.I32(1).Raw(TFittingBytes::Block("TMasterFurniture::TSegment", 1, TFittingBytes().I32(4).I32(6).B));
        if (v >= 10)
            for (int i = 0; i < 16; ++i) b.F32(ModelMatrixValue(i));
        if (v >= 7) b.I32(5);
        return TFittingBytes::Block("TMasterFurniture", v, b.B);
    }
    TMasterFurniture *ReadMaster(const QByteArray &image)
    {
        // The constructor also takes a figure or a node in this place, so a bare nullptr would be
        // ambiguous; the cast picks the joint overload.
        auto *m = new TMasterFurniture(tree, nullptr, static_cast<TInfoJoint *>(nullptr));
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        try {
            m->Memory(&cursor, MEMORY_READ, 0);
        } catch (...) {
            // The caller gets no pointer when the read throws, so the master is deleted here
            // before the exception goes on. The check for an empty registry after the damaged
            // images depends on it.
            delete m;
            throw;
        }
        // Reading must use up the whole image; bytes left over would mean that reader and image
        // disagree on the layout.
        EXPECT_TRUE(cursor.AtEnd());
        return m;
    }
};

TEST_F(MasterTest, Version10ImageReadsAndWritesBackByteForByte)
{
    CDataNode *object = Board(Box(0, 0, 0, 0.02f, 0.02f, 0.02f, 2), QStringLiteral("object"));
    const QByteArray image = MasterBlock(10, object->GetKey());
    TMasterFurniture *m = ReadMaster(image);
    // The image holds only the object's key; reading turns it into the info node of the board made
    // above.
    EXPECT_EQ(m->FNode, Info(object));
    EXPECT_EQ(m->FName, QStringLiteral("Ручка"));
    EXPECT_EQ(m->FPlacement, 5);
    EXPECT_EQ(m->FOffsetX, 0.1);
    EXPECT_EQ(m->FOffsetY, -0.5);
    EXPECT_EQ(m->FRotation, 0.25);
    EXPECT_TRUE(m->FReverseX);
    EXPECT_TRUE(m->FReverseY);
    EXPECT_TRUE(m->FBaseIsCenter);
    EXPECT_TRUE(m->FOtherSide);
    EXPECT_EQ(m->FTypeBase, 3);
    EXPECT_EQ(m->FRemoval, 0.003);
    float matrix[16];
    // Copied out as raw floats, so the sixteen values are compared exactly and in stored order.
    std::memcpy(matrix, &m->FModelMatrix, sizeof matrix);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], ModelMatrixValue(i)) << i;
    ASSERT_EQ(m->GetHoleCount(), 1u);
    EXPECT_FLOAT_EQ(m->GetHole(0)->Direction.z, -1);
    ASSERT_EQ(m->FSegments.size(), 1u);
    // The image stores 4 and then 6, and the 4 is expected at index 1 of Values, not at index 0.
    EXPECT_EQ(m->FSegments[0]->Values[1], 4);
    // Reading the block alone does not load the fitting from the catalogue; that is left to the
    // refresh after a tree is read.
    EXPECT_FALSE(m->FLoaded);
    EXPECT_FALSE(Info(object)->IsStandalone());
    QByteArray out(static_cast<qsizetype>(m->Memory(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(out);
    m->Memory(&cursor, MEMORY_WRITE, 0);
    // The bytes match only if the writer also emits version 10 and keeps the field order of
    // MasterBlock.
    EXPECT_EQ(out.toHex(), image.toHex());
}

TEST_F(MasterTest, OlderVersionsTakeTheirDefaultsAndDamageIsRefused)
{
    // Deleting a master deletes its object: each read gets an object of its own.
    const auto object = [&] { return Board(Box(0, 0, 0, 0.02f, 0.02f, 0.02f, 2), QStringLiteral("object")); };
    // Placement is stored from version 7 on, so version 6 is the last that has to fall back to 3.
    TMasterFurniture *v6 = ReadMaster(MasterBlock(6, object()->GetKey()));
    EXPECT_EQ(v6->FPlacement, 3);
    delete v6;
    // A version 0 image ends after the figure references, so type base and removal take their
    // defaults, 2 and 0.
    TMasterFurniture *v0 = ReadMaster(MasterBlock(0, object()->GetKey()));
    EXPECT_EQ(v0->FTypeBase, 2);
    EXPECT_EQ(v0->FRemoval, 0);
    delete v0;
    const int32_t key = object()->GetKey();
    const QByteArray image = MasterBlock(10, key);
    for (qsizetype n = 0; n < image.size(); ++n)
        EXPECT_THROW(ReadMaster(image.left(n)), NkDamagedData) << n;
    EXPECT_THROW(ReadMaster(MasterBlock(10, 999)), NkDamagedData);  // no such object
    QByteArray newer = image;
    const int32_t eleven = 11;
    // Writes 11 over bytes 27 to 30 and leaves the rest of the version 10 image as it was, so its
    // length still fits.
    std::memcpy(newer.data() + 4 + 19 + 4, &eleven, 4);
    EXPECT_THROW(ReadMaster(newer), NkDamagedData);
    EXPECT_EQ(TMasterFurniture::Masters().size(), 0u);
}

TEST_F(MasterTest, JointBindingTakesEdgeFaceOfEdgePanelAndFace)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    auto *row = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    auto *m = new TMasterFurniture(tree, row, joint);
    // The order of the figures is fixed: the joint's edge, a broad face of the panel that has the
    // edge, then the joint's face on the other panel.
    ASSERT_EQ(m->FFigures.size(), 3u);
    EXPECT_EQ(m->FFigures[0], joint->GetEdge());
    EXPECT_EQ(m->FFigures[1]->Node(), Info(Bottom));
    EXPECT_EQ(m->FFigures[1]->FInfoPlane->FPlaneKind, TInfoPlane::KindFace);
    EXPECT_EQ(m->FFigures[2], joint->GetFace());
    // The base is the panel that brings the edge into the joint, not the one that offers its face.
    EXPECT_EQ(m->GetBaseNode(), Info(Bottom));
    EXPECT_EQ(m->FKind, 5);
    EXPECT_EQ(m->FPlacement, 2);
    ASSERT_NE(m->FNode, nullptr);
    std::vector<TMasterFurniture *> on;
    TMasterFurniture::CollectOnJoint(joint, on);
    EXPECT_EQ(on, std::vector<TMasterFurniture *>{m});
    // A fastening fitting writes no block of its own: its owner places it again.
    EXPECT_EQ(Info(scene->FindNodeByKey(m->FNodeKey)), m->FNode);
}

class FacialTest : public FittingsFixture {
protected:
    // Builds the cabinet itself, so a test calls it once per empty scene and must not build
    // another cabinet beside it.
    TMasterFurniture *Handle()
    {
        BuildCabinet();
        auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
        std::vector<TInfoPlane *> faces;
        // The at() calls throw when the panel yields no plane or the plane no figure, so a broken
        // setup fails here and not in a later check.
        Info(Left)->CollectPlanes(faces, 0x1, true);
        return new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get());
    }
};

TEST_F(FacialTest, OffsetsRotationAndReverseFollowTheirRules)
{
    TMasterFurniture *m = Handle();
    EXPECT_EQ(m->FKind, 2);
    EXPECT_EQ(m->FPlacement, 3);
    m->SetRotation(7.0);
    // Whole turns are dropped and the sign is kept: 7 less 2π is about 0.7168, and -7 gives
    // -0.7168 rather than the positive 5.566.
    EXPECT_DOUBLE_EQ(m->FRotation, 0.7168146928204138);
    m->SetRotation(-7.0);
    EXPECT_DOUBLE_EQ(m->FRotation, -0.7168146928204138);
    m->SetOffsetX(-1.5);
    // A negative offset is a fraction of the figure's extent, so -1 is the far end and -1.5 is
    // held there. A value such as -0.3 is kept as it is.
    EXPECT_EQ(m->FOffsetX, -1.0);
    m->SetOffsetX(-0.3);
    EXPECT_EQ(m->FOffsetX, -0.3);
    D3DVECTOR low, size;
    ASSERT_TRUE(m->GetFigureExtent(low, size));
    m->SetOffsetX(5.0);
    // A positive offset is a length, held to the size of the figure in that direction.
    EXPECT_NEAR(m->FOffsetX, size.x, 1e-6);
    // Centre of the face at -0.5, -0.5: the hole frame's origin is the face's middle.
    m->SetOffsetX(-0.5);
    m->SetOffsetY(-0.5);
    // The setters change the stored offsets; the fitting is bound again before its place in the
    // world is measured.
    m->Rebind(false);
    const D3DVECTOR hole = HoleInWorld(m);
    // Half of the side's height of 0.72 and, on the next line, half of its depth of 0.6.
    EXPECT_NEAR(hole.y, 0.36, 1e-4);
    EXPECT_NEAR(hole.z, 0.3, 1e-4);
    EXPECT_TRUE(std::isfinite(hole.x));
}

TEST_F(FacialTest, ReverseOfAFractionIsUndoneWithTheOffset)
{
    TMasterFurniture *m = Handle();
    // Set before the step is opened, so undo has to come back to -0.25 and not to the offset a new
    // handle starts with.
    m->SetOffsetX(-0.25);
    UndoRedo::BeginAdd(39, QStringLiteral("Изменение параметров фурнитуры"));
    // Reversing changes both the flag and the offset. With these kinds enabled in one step, a
    // single Undo has to bring back the two together.
    for (uint32_t k = 34; k <= 39; ++k) UndoRedo::EnableKind(k);
    m->SetReverseX(true);
    UndoRedo::EndAdd(nullptr);
    // The same point counted from the opposite end: a quarter from one side is three quarters from
    // the other, so -0.25 becomes -1 + 0.25 = -0.75.
    EXPECT_EQ(m->FOffsetX, -0.75);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_FALSE(m->FReverseX);
    EXPECT_EQ(m->FOffsetX, -0.25);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(m->FReverseX);
    EXPECT_EQ(m->FOffsetX, -0.75);
}

TEST_F(FacialTest, CreationUndoneAndRedoneKeepsIdentityAndPlace)
{
    BuildCabinet();
    auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    // Creation, both offsets and the binding go into one step, so one Undo removes the fitting and
    // one Redo must restore it with its offsets.
    UndoRedo::BeginAdd(32, QStringLiteral("Создание лицевой фурнитуры"));
    auto *m = new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get());
    m->SetOffsetX(0.1);
    m->SetOffsetY(0.2);
    m->Rebind(false);
    UndoRedo::EndAdd(nullptr);
    // The pointer is dead once the creation is undone, and redo makes a new master. Only the id
    // carries over, so it is saved here and used for both lookups.
    const uint64_t id = m->ID();
    const D3DVECTOR before = HoleInWorld(m);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(TMasterFurniture::FindFittingById(id), nullptr);
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
    ASSERT_TRUE(UndoRedo::Redo());
    TMasterFurniture *back = TMasterFurniture::FindFittingById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FName, QStringLiteral("Ручка"));
    EXPECT_EQ(back->FOffsetX, 0.1);
    ASSERT_NE(back->FNode, nullptr);
    const D3DVECTOR after = HoleInWorld(back);
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);
}

TEST_F(FacialTest, OneEndOfThreeBracketsKeepsAFittingHiddenBefore)
{
    TMasterFurniture *shown = Handle();
    auto *row = Db->TableFurnitures->FindByName(QStringLiteral("Ручка"));
    std::vector<TInfoPlane *> faces;
    Info(Right)->CollectPlanes(faces, 0x1, true);
    auto *hidden = new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get());
    hidden->SetVisible(false);
    // Three brackets are opened and only one is closed below. The count must drop from 3 straight
    // to 0, not to 2.
    for (int i = 0; i < 3; ++i) TMasterFurniture::BeginHideFittings(tree, 0);
    EXPECT_FALSE(shown->FNode->IsVisible());
    TMasterFurniture::EndHideFittings(nullptr);
    EXPECT_EQ(TMasterFurniture::HideCount(), 0);
    EXPECT_TRUE(shown->FNode->IsVisible());
    // Closing the brackets goes by each fitting's own FVisible flag, so the one switched off
    // beforehand does not come back with the rest.
    EXPECT_FALSE(hidden->FNode->IsVisible());
    EXPECT_FALSE(hidden->FVisible);
}

TEST_F(FacialTest, AFittingFollowsItsPanelAndGoesWithItsObject)
{
    TMasterFurniture *m = Handle();
    m->SetOffsetX(0.1);
    m->SetOffsetY(0.1);
    m->Rebind(false);
    const D3DVECTOR before = HoleInWorld(m);
    Info(Left)->MoveBy({0.5f, 0, 0});
    Info(Left)->Update();
    // The order matters: the panel is moved and its matrices are applied first, and only then are
    // its fittings updated, since they are placed from the panel's new position.
    scene->ApplyMatrix(scene->GetTopLevelNode(Left), nullptr);
    TMasterFurniture::UpdateOnNode(Info(Left), true);
    const D3DVECTOR after = HoleInWorld(m);
    EXPECT_NEAR(after.x - before.x, 0.5, 1e-4);
    // Deleting the fitting's object deletes the fitting.
    scene->DeleteNode(scene->FindNodeByKey(m->FNodeKey));
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
}

}

namespace test_fitting_master {

// A fitting's destructor holds the deletion bar for its whole run, so that nothing it tells on
// its way out deletes scene nodes.
TEST_F(FacialTest, AFittingsDestructorBarsNodeDeletion)
{
    TMasterFurniture *m = Handle();
    std::vector<bool> held;
    const Events::TLink going =
        m->OnDestroy.Subscribe([&](TMasterFurniture *) { held.push_back(TNodeDeletionBar::Held()); });
    delete m;
    EXPECT_EQ(held, std::vector<bool>{true});
    EXPECT_FALSE(TNodeDeletionBar::Held());
}

// A figure made anew while a frame scope lives takes the old one's memory again: the fitting on
// it is measured on the new outline, not from what was kept of the old one.
TEST_F(FacialTest, AFigureMadeAnewInAFrameScopeIsMeasuredAnew)
{
    TMasterFurniture *m = Handle();
    const TInfoFigure *figure = m->FFigures.at(0);
    TInfoObj *record = Info(Left)->InfoObjs.at(0).get();
    const TMasterFurniture::TFrameScope scope;
    const D3DMATRIX before = m->ComputeMatrix();
    // The side made 0.2 lower and its record analysed again: its planes and figures are made over
    // in the same memory.
    for (auto &v : record->GetObj()->vertices)
        if (v.y > 0.5f) v.y -= 0.2f;
    record->Analyse();
    ASSERT_EQ(m->FFigures.at(0), figure);
    const D3DMATRIX after = m->ComputeMatrix();
    EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0);
}

// The tree image carries a facial fitting in its object's node block, also when its panel is
// hidden; reading binds it again and the refresh after the read places it.
TEST_F(FacialTest, TreeImageBringsTheFittingBackEvenOnAHiddenPanel)
{
    // Both passes run in one scene, so each ends by removing its masters and all objects.
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        TMasterFurniture *m = Handle();
        m->SetOffsetX(0.1);
        m->SetOffsetY(0.2);
        m->Rebind(false);
        const D3DVECTOR before = HoleInWorld(m);
        // Key and name are copied now, because the master is deleted before they are compared.
        const int32_t key = m->FNodeKey;
        const QString name = m->FName;
        if (hidden) Info(Left)->SetVisible(false);
        const QByteArray image = Image();
        // Deleting a master also deletes its object. The object has to stay in the scene for the
        // image to attach to, so the two are parted first.
        m->ForgetNode();
        delete m;
        ASSERT_TRUE(TMasterFurniture::AttachedMasters().empty());
        EXPECT_TRUE(image.contains(Cp1251::FromString(QStringLiteral("Мастер-Фурнитура"))));
        InfoFurniture::ClearInfoTree(scene.get());
        Read(image);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
        TMasterFurniture *back = TMasterFurniture::AttachedMasters().front();
        EXPECT_EQ(back->FNodeKey, key);
        EXPECT_EQ(back->FName, name);
        ASSERT_EQ(back->FFigures.size(), 1u);
        EXPECT_EQ(back->FFigures[0]->Node(), Info(Left));
        // The panel is shown again before the binding, so both passes measure the fitting under
        // the same conditions.
        if (hidden) Info(Left)->SetVisible(true);
        back->Rebind(false);
        const D3DVECTOR after = HoleInWorld(back);
        EXPECT_NEAR(after.x, before.x, 1e-5);
        EXPECT_NEAR(after.y, before.y, 1e-5);
        EXPECT_NEAR(after.z, before.z, 1e-5);
        EXPECT_TRUE(back->FLoaded);  // reloaded from the catalogue once, by the refresh
        // The masters go first, through a copy of the list that shrinks as they are deleted, and
        // then the scene, so the next pass can build its cabinet from nothing.
        for (TMasterFurniture *x : std::vector(TMasterFurniture::Masters())) delete x;
        scene->DeleteAll();
    }
}

}

namespace test_fitting_master {

// A fitting whose model cannot be inserted is refused with the program's message, and the
// half-made master leaves nothing behind: the registries keep no freed block, the scene keeps
// every object it had and gets none, and the panel still takes a sound fitting.
class FailedInsertTest : public FittingsFixture {
protected:
    static void SetModel(Catalogue::TDBRowFurniture *row, const QByteArray &model)
    {
        // Find puts the table on this row before it is edited. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(row->Find());
        row->FTable->Edit();
        row->FTable->SetFieldByName(QStringLiteral("Model"), model);
        // The size is stored beside the model and has to change with it, so that a failure comes
        // from the model's bytes and not from a mismatch of the two fields.
        row->FTable->SetFieldByName(QStringLiteral("SizeModel"), static_cast<int32_t>(model.size()));
        row->FTable->Post();
    }
    static QByteArray Model(Catalogue::TDBRowFurniture *row)
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and so needs a void
        // function.
        EXPECT_TRUE(row->Find());
        return row->FTable->FieldByName(QStringLiteral("Model")).toByteArray();
    }
    int TopObjects() const
    {
        int n = 0;
        for (CFurnitureNode *o = scene->GetFirst(); o; o = o->GetNext()) ++n;
        return n;
    }
};

TEST_F(FailedInsertTest, AModelThatCannotBeInsertedLeavesNoMasterAndNoObject)
{
    BuildCabinet();
    TInfoJoint *joint = BottomJoint();
    ASSERT_NE(joint, nullptr);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    TInfoFigure *figure = faces.at(0)->FFigures.at(0).get();
    auto *good = AddFitting(QStringLiteral("Ручка"), 1, 0);
    const QByteArray sound = Model(good);
    ASSERT_FALSE(sound.isEmpty());

    QByteArray garbage = sound;
    for (qsizetype i = 5; i < garbage.size(); i += 7) garbage[i] = char(0xA5);
    const struct {
        const char *name;
        QByteArray model;
        QString message;  // the start of the message the user is shown
    } models[] = {
        {"cut short", sound.left(sound.size() / 2), QStringLiteral("Ошибка чтения модели")},
        {"overwritten", garbage, QStringLiteral("Ошибка чтения модели")},
        {"no model", QByteArray(), QStringLiteral("Ошибка. \n   Условие : FNode")},
    };
    const struct {
        const char *name;
        std::function<TMasterFurniture *(Catalogue::TDBRowFurniture *)> make;
    } places[] = {
        {"figure", [&](Catalogue::TDBRowFurniture *row) { return new TMasterFurniture(tree, row, figure); }},
        {"panel", [&](Catalogue::TDBRowFurniture *row) { return new TMasterFurniture(tree, row, Info(Left)); }},
        {"joint", [&](Catalogue::TDBRowFurniture *row) { return new TMasterFurniture(tree, row, joint); }},
    };
    // A step the user made before: the failed placements leave it the one to undo.
    UndoRedo::BeginAdd(TMasterFurniture::UndoCreate, QStringLiteral("before"));
    auto *before = new TMasterFurniture(tree, good, figure);
    UndoRedo::EndAdd(nullptr);
    const uint64_t beforeId = before->ID();
    const int objects = TopObjects();
    const auto placedOnly = [&] { return TMasterFurniture::Masters() == std::vector<TMasterFurniture *>{before}; };
    for (const auto &m : models)
        for (const auto &p : places) {
            SCOPED_TRACE(std::string(m.name) + " on a " + p.name);
            auto *row = AddFitting(QStringLiteral("Петля ") + QString::fromLatin1(m.name) + QString::fromLatin1(p.name), 0, 0);
            SetModel(row, m.model);
            QString message;
            UndoRedo::BeginAdd(TMasterFurniture::UndoCreate, QStringLiteral("failed"));
            try {
                p.make(row);
                ADD_FAILURE() << "placed";
            } catch (const NkError &e) {
                message = e.Message();
            }
            UndoRedo::EndAdd(nullptr);
            EXPECT_TRUE(message.startsWith(m.message)) << message.toStdString();
            // A walk of the registries, as closing the document does, meets no freed master.
            for (TMasterFurniture *left : TMasterFurniture::Masters())
                if (left != before) ADD_FAILURE() << left->FName.toStdString();
            EXPECT_TRUE(placedOnly());
            EXPECT_EQ(TMasterFurniture::AttachedMasters(), std::vector<TMasterFurniture *>{before});
            EXPECT_EQ(TopObjects(), objects);
        }
    {
        // The last step fails (a listener of new fittings refuses): the fitting's object was
        // inserted and the master attached by then.
        SCOPED_TRACE("a listener refuses");
        Fittings::TFittingNotices notices;
        const Events::TLink provided = Fittings::ProvideFittingNotices(*scene, notices);
        const Events::TLink refusing = notices.Created.Subscribe([](TMasterFurniture *) { throw NkError(QStringLiteral("refused")); });
        EXPECT_THROW(new TMasterFurniture(tree, good, figure), NkError);
        EXPECT_TRUE(placedOnly());
        EXPECT_EQ(TMasterFurniture::AttachedMasters(), std::vector<TMasterFurniture *>{before});
        EXPECT_EQ(TopObjects(), objects);
    }
    EXPECT_NE(scene->FindNodeByKey(Left->GetKey()), nullptr);
    EXPECT_EQ(BottomJoint(), joint);

    // Undo takes back the step before the failures, and redo brings it again.
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("before"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_EQ(TopObjects(), objects - 1);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_NE(TMasterFurniture::FindFittingById(beforeId), nullptr);

    TMasterFurniture *placed = new TMasterFurniture(tree, good, figure);
    EXPECT_EQ(TMasterFurniture::Masters().size(), 2u);
    ASSERT_NE(placed->FNode, nullptr);
    EXPECT_EQ(TopObjects(), objects + 1);
}

}
