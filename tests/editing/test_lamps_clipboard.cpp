// Lamps with their markers and light slots, and the scene clipboard.
#include "SceneEditFixture.h"

#include "framework/Serialization/MemoryCursor.h"
#include "editing/SceneClipboard.h"

#include <QMimeData>
#include <cstring>
#include <set>
#include <cmath>

namespace {
// Runs lamps and the scene clipboard against a real tree, undo stack and recording device. NewLamp
// supplies lamps that the fixture's list owns and that already know their engine and tree; a test
// then sets position, type and target and calls CreateNodes to get markers in the tree. The lamp
// tests compare three places that must agree: the marker node, the lamp's own position and the
// light in app->Lights at the lamp's index. The clipboard tests copy the tree's selection into a
// byte image, paste it back, and compare node keys, counts, meshes and lamps before and after.
// Damaged images must throw and leave those counts as they were.
LightShkaf *NewLamp(CMyD3DApp *app, CFurnitureTree *tree)
{
    TLamps &lamps = *LampsOf(tree);
    auto *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
    lamp->SetEngine(app, tree);
    return lamp;
}

// Two walks fill one set: the iterator's nodes and the top-level siblings. A node met by both
// counts once, so the set's size can be compared before and after a paste.
std::set<int32_t> Keys(CFurnitureTree *tree)
{
    std::set<int32_t> keys;
    for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next()) keys.insert(it.GetNode()->GetKey());
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) keys.insert(n->GetKey());
    return keys;
}
}

TEST_F(SceneEdit, NewLampsTakeTheLowestFreeSlot)
{
    // Built against the list but never added to it, so it takes no slot from the lamps below: a
    // still gets 0.
    LightShkaf first(lamps);
    EXPECT_EQ(first.GetType(), D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(first.Light.dcvDiffuse.r, 1);
    EXPECT_FLOAT_EQ(first.Light.dcvAmbient.a, 0);
    EXPECT_FLOAT_EQ(first.Light.dvAttenuation1, 0.1f);
    EXPECT_FLOAT_EQ(first.Light.dvTheta, 3.1415927f / 4);
    EXPECT_FLOAT_EQ(first.Light.dvPhi, 3.1415927f / 3);
    LightShkaf *a = NewLamp(app.get(), tree.get());
    LightShkaf *b = NewLamp(app.get(), tree.get());
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_NE(a->Id, b->Id);
    // Slot 0 becomes free while b keeps 1, so the next lamp must get 0, not 2. The pointer a is
    // not used after this.
    lamps.Drop(0);
    LightShkaf *c = NewLamp(app.get(), tree.get());
    EXPECT_EQ(c->GetIndex(), 0);
    // With c in slot 0 and b in slot 1, the copy's lowest free slot is 2. Key 0 stands for no
    // marker, so IsNodeKey must refuse it, or it would match lamps that have none.
    LightShkaf copy(*b);
    EXPECT_EQ(copy.GetIndex(), 2);
    EXPECT_EQ(copy.GetBodyKey(), 0);
    EXPECT_FALSE(lamps.IsNodeKey(0));
}

TEST_F(SceneEdit, SpotLampMarkersDrawingsAndDeviceLight)
{
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(0, 2, 0, false);
    // The target coincides with the position, which gives a spot no direction. The target marker
    // is therefore expected one unit below the lamp, at y = 2 - 1 = 1.
    lamp->SetTarget(0, 2, 0);
    lamp->CreateNodes();
    ASSERT_NE(lamp->GetBodyKey(), 0);
    EXPECT_TRUE(lamps.IsNodeKey(lamp->GetBodyKey()));
    CFurnitureNode *body = tree->FindNodeByKey(lamp->GetBodyKey());
    EXPECT_TRUE(tree->GetNodeFlag8(body));

    // The markers were created while the lamp was still a point light, so the change of type
    // itself has to add the target marker, the line and the cones.
    lamp->SetType(D3DLIGHT_SPOT);
    CFurnitureNode *target = tree->FindNodeByKey(lamp->GetTargetKey());
    ASSERT_NE(target, nullptr);
    EXPECT_NEAR(Centre(target).y, 1, 1e-5);
    ASSERT_NE(lamp->LineDrawing, nullptr);
    ASSERT_NE(lamp->ConeDrawing, nullptr);
    EXPECT_EQ(lamp->ConeDrawing->EdgeCount(), 2u * (4 + 32));  // two cones: spokes and rims

    // The engine gets the direction, not the target point.
    lamp->SetTarget(1, 2, 0);
    // The device light is found by the lamp's slot index. With the lamp at (0, 2, 0) and the
    // target at (1, 2, 0), the direction is (1, 0, 0), while GetTarget still returns the point.
    const D3DLIGHT7 *slot = app->Lights[std::size_t(lamp->GetIndex())].get();
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->dvDirection.x, 1);
    EXPECT_FLOAT_EQ(slot->dvDirection.y, 0);
    EXPECT_FLOAT_EQ(lamp->GetTarget().x, 1);

    // With both flags off the drawing is gone altogether, not left empty. With one on, a single
    // cone remains: 4 spokes and 32 rim edges, 36 instead of 72.
    lamp->SetConeDisplay(false, false);
    EXPECT_EQ(lamp->ConeDrawing, nullptr);
    lamp->SetConeDisplay(false, true);
    ASSERT_NE(lamp->ConeDrawing, nullptr);
    EXPECT_EQ(lamp->ConeDrawing->EdgeCount(), 4u + 32);

    // Moving the body marker moves the light.
    lamp->SelectPart(1);
    EXPECT_EQ(lamp->IsSelected(), 1);
    MoveSelection(tree.get(), 0.5f, 0, 0);
    controler.Select(nullptr);  // markers are service objects: the placement reaches them on commit
    // The order matters: the selection is released, the matrices are worked out again, and then
    // the lamp takes its position from the marker.
    tree->ApplyAllMatrices();
    lamp->SyncWithNodes(true);
    EXPECT_NEAR(lamp->GetPosition().x, 0.5f, 1e-5);
    const D3DVECTOR aim = lamp->GetTarget();

    lamp->SetType(D3DLIGHT_POINT);
    EXPECT_EQ(lamp->GetTargetKey(), 0);
    EXPECT_EQ(lamp->LineDrawing, nullptr);
    EXPECT_FLOAT_EQ(lamp->GetTarget().x, aim.x);  // the stored target stays
    EXPECT_FLOAT_EQ(lamp->GetTarget().y, aim.y);

    // Counted after the change to a point light has removed the target marker, so deleting the
    // nodes takes away just the body. The lamp itself stays in the list, but its device slot must
    // be empty.
    const int before = tree->Count();
    lamp->DeleteNodes();
    EXPECT_EQ(tree->Count(), before - 1);
    EXPECT_EQ(lamp->GetBodyKey(), 0);
    EXPECT_EQ(app->Lights[std::size_t(lamp->GetIndex())], nullptr);
}

TEST_F(SceneEdit, UndoingALampsDragTakesItsLightBack)
{
    // A lamp dragged by its body in the lamps mode; once the placement reaches the marker the
    // light stands there. Undo puts marker and light back together.
    SetMouseMode(MOUSE_MODE_LIGHTS, 0);
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(0, 0.5f, 0, false);
    lamp->CreateNodes();
    lamps.ShowAll(true);
    CFurnitureNode *body = tree->FindNodeByKey(lamp->GetBodyKey());
    ASSERT_NE(body, nullptr);
    const QPoint from = Screen(Centre(body));
    Drag(from, from + QPoint(80, 0));
    controler.Select(nullptr); // markers are service objects: the placement reaches them on commit
    tree->ApplyAllMatrices();
    lamp->SyncWithNodes(true);
    // Looks the slot up again at each call, so the check after Undo does not rest on a pointer
    // taken before it.
    const auto light = [&] { return app->Lights[std::size_t(lamp->GetIndex())]->dvPosition; };
    const float moved = light().x;
    // Without a real shift the checks after Undo would pass even if Undo did nothing.
    ASSERT_GT(std::abs(moved), 0.2f);
    EXPECT_NEAR(Centre(body).x, moved, 1e-4);

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(Centre(body).x, 0, 1e-4);
    EXPECT_NEAR(lamp->GetPosition().x, 0, 1e-4);
    EXPECT_NEAR(light().x, 0, 1e-4);
}

// A lamp placed by its marker (as a new lamp is): its light follows the marker with every move
// of the placing, from where the views last drew the marker, not only when it is put down.
TEST_F(SceneEdit, APlacedLampsLightFollowsItsMarker)
{
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(0, 0.5f, 0, false);
    lamp->CreateNodes();
    CFurnitureNode *body = tree->FindNodeByKey(lamp->GetBodyKey());
    ASSERT_NE(body, nullptr);
    StartPlacing(tree.get(), body);
    const QPoint p = Screen({0, 0.5f, 0});
    for (int dx : {0, 40}) OnMouseMove(tree.get(), false, 0, p.x() + dx, p.y());
    // The marker is a service object: the views' drawing places it under the common placement.
    CFurnitureAbout *about = body->GetAbout();
    // No view is drawn in this test, so the marker's world matrix is set by hand as its local
    // matrix times the common placement.
    MultiplyMatrix(about->m_mWorld, about->m_mLocal, controler.Common()->m_mLocal);
    const D3DVECTOR drawn = Centre(body);
    // The light follows where the marker was last drawn, so after this move to 80 pixels it is
    // expected at the place recorded for 40, one move behind.
    OnMouseMove(tree.get(), false, 0, p.x() + 80, p.y());
    const D3DVECTOR light = app->Lights[std::size_t(lamp->GetIndex())]->dvPosition;
    EXPECT_GT(std::fabs(drawn.x), 0.2f);
    EXPECT_NEAR(light.x, drawn.x, 1e-4);
    EXPECT_NEAR(light.z, drawn.z, 1e-4);
    ResetEditState(tree.get());
}

TEST_F(SceneEdit, LampImageKeepsItsRecordSizeAndRefusesShortImages)
{
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(1, 2, 3, false);
    lamp->CreateNodes();
    EXPECT_EQ(LightsImageSize(&lamps, false), 4 + 115);
    // The buffer has exactly the announced size, 119 bytes for one lamp. AtEnd after writing
    // proves that LightsImageSize and WriteLights agree.
    QByteArray image(LightsImageSize(&lamps, false), 0);
    auto out = InfoFurniture::TMemoryCursor::ForWrite(image);
    WriteLights(out, &lamps, false);
    EXPECT_TRUE(out.AtEnd());
    // 100 bytes end inside the lamp's record of 115 that follows the first 4, so the reader must
    // throw without leaving a half-read lamp in the list.
    QByteArray cut = image.left(100);
    auto in = InfoFurniture::TMemoryCursor::ForRead(cut);
    const std::size_t lampsBefore = lamps.size();
    EXPECT_THROW(ReadLights(in, &lamps, app.get(), tree.get()), NkDamagedData);
    EXPECT_EQ(lamps.size(), lampsBefore);
}

TEST_F(SceneEdit, CopyPasteTwiceGivesIndependentKeys)
{
    CFurnitureNode *a = AddCube(0, 0);
    AddCube(2, 0);
    tree->Select(a);
    controler.AddToSelection(a->GetAbout());
    SceneClipboard clipboard(tree.get(), app.get());
    const QByteArray image = clipboard.CopyImage();
    const std::set<int32_t> original = Keys(tree.get());
    clipboard.PasteImage(image);
    const std::set<int32_t> once = Keys(tree.get());
    clipboard.PasteImage(image);
    const std::set<int32_t> twice = Keys(tree.get());
    EXPECT_EQ(tree->Count(), 4);
    // A copied cube brings one new key. The second paste must not reuse the key given by the
    // first, or the set would stop growing.
    EXPECT_EQ(once.size(), original.size() + 1);
    EXPECT_EQ(twice.size(), original.size() + 2);
    // The pasted copies stand where the copied object stood.
    EXPECT_NEAR(Centre(tree->GetNodeAt(0)).x, 0, 1e-4);
    // New objects go to the front of the list, so indexes 0 and 1 are the two copies. The cube at
    // x = 2 comes behind them.
    EXPECT_NEAR(Centre(tree->GetNodeAt(1)).x, 0, 1e-4);
    EXPECT_EQ(app->SceneMeshes.size(), 4u);
    // Each paste is one undo step.
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Вставить"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(tree->Count(), 3);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(tree->Count(), 4);
}

TEST_F(SceneEdit, PastedVisibilityAndLampsApplyToThePastedObjectsOnly)
{
    CFurnitureNode *a = AddCube(0, 0);
    CFurnitureNode *b = AddCube(2, 0);
    LightShkaf *lamp = NewLamp(app.get(), tree.get());
    lamp->SetPosition(0, 2, 0, false);
    lamp->SetType(D3DLIGHT_SPOT);
    lamp->CreateNodes();
    auto *meshB = AsComplexMesh(b->GetData()->m_pMesh);
    auto *meshA = AsComplexMesh(a->GetData()->m_pMesh);
    app->HideMesh(meshA);
    // Copy a (hidden) and the lamp's body marker.
    tree->DeselectAll();
    tree->Select(a);
    // The target marker is left unselected, yet the pasted lamp must still come with a target of
    // its own.
    tree->Select(tree->FindNodeByKey(lamp->GetBodyKey()));
    SceneClipboard clipboard(tree.get(), app.get());
    const QByteArray image = clipboard.CopyImage();
    // Both states are reversed after copying, so a paste that applied the image's visibility to
    // the existing cubes would show up here.
    app->ShowMesh(meshA);
    app->HideMesh(meshB);
    const std::size_t lampsBefore = lamps.size();
    clipboard.PasteImage(image);
    EXPECT_FALSE(meshA->IsHidden);  // the existing objects keep their state
    EXPECT_TRUE(meshB->IsHidden);
    // The pasted copy of a is hidden, as a was when copied.
    int hiddenPasted = 0;
    // ReadList has to hold just the nodes of the last paste: meshB is hidden too, and would raise
    // the count to 2 if b were in it. Meshes with Flag8 are passed over.
    for (CFurnitureNode *n : tree->ReadList())
        if (n->IsChild() && n->GetData()->m_pMesh && !n->GetData()->m_pMesh->Flag8() &&
            AsComplexMesh(n->GetData()->m_pMesh)->IsHidden)
            ++hiddenPasted;
    EXPECT_EQ(hiddenPasted, 1);
    // One new lamp, bound to the pasted body, with a target of its own.
    ASSERT_EQ(lamps.size(), lampsBefore + 1);
    LightShkaf *pasted = lamps.back();
    EXPECT_NE(pasted->GetBodyKey(), lamp->GetBodyKey());
    EXPECT_NE(pasted->GetTargetKey(), lamp->GetTargetKey());
    EXPECT_NE(tree->FindNodeByKey(pasted->GetTargetKey()), nullptr);
}

TEST_F(SceneEdit, DamagedOrInconsistentImagesAreRefusedWhole)
{
    CFurnitureNode *a = AddCube(0, 0);
    tree->Select(a);
    SceneClipboard clipboard(tree.get(), app.get());
    const QByteArray image = clipboard.CopyImage();
    const int count = tree->Count();
    const std::size_t meshes = app->SceneMeshes.size();
    // Starts with the empty image and cuts at every seventh byte. The ASSERTs stop at the first
    // leftover, since later cuts would start from a changed scene.
    for (qsizetype cut = 0; cut < image.size(); cut += 7) {
        EXPECT_THROW(clipboard.PasteImage(image.left(cut)), NkError) << cut;
        ASSERT_EQ(tree->Count(), count) << cut;
        ASSERT_EQ(app->SceneMeshes.size(), meshes) << cut;
    }
    EXPECT_THROW(clipboard.PasteImage(image + QByteArray(3, 'x')), NkDamagedData);
    EXPECT_EQ(tree->Count(), count);
    QByteArray lying = image;
    // Counted back from the end, 41 bytes in all, so a change to what follows the lamp count in
    // the image has to be repeated here.
    const qsizetype lampCount = image.size() - 4 - 4 - 8 - 5 - (4 + 16);  // the lamp count after the objects
    // The scene has no lamps, so the image now promises 50 that it does not contain.
    lying[lampCount] = 50;
    EXPECT_THROW(clipboard.PasteImage(lying), NkDamagedData);
    EXPECT_EQ(tree->Count(), count);
}

TEST_F(SceneEdit, ClipboardDataCarriesBothFormats)
{
    CFurnitureNode *a = AddCube(0, 0);
    tree->Select(a);
    SceneClipboard clipboard(tree.get(), app.get());
    const std::unique_ptr<QMimeData> data = clipboard.CopyMimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("NovKraftInfoStream")));
    const QByteArray length = data->data(QStringLiteral("NovKraftDataStream"));
    ASSERT_EQ(length.size(), 4);
    int32_t size;
    // Copied bytewise because the array's data need not be aligned for an int32_t. The second
    // format carries nothing but the byte size of the first.
    std::memcpy(&size, length.constData(), 4);
    EXPECT_EQ(size, data->data(QStringLiteral("NovKraftInfoStream")).size());
    EXPECT_TRUE(clipboard.PasteMimeData(data.get()));
    EXPECT_EQ(tree->Count(), 2);
    QMimeData empty;
    EXPECT_FALSE(clipboard.PasteMimeData(&empty));
    EXPECT_FALSE(clipboard.PasteMimeData(nullptr));
    EXPECT_EQ(tree->Count(), 2);
}
