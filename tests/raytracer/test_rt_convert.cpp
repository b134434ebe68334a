// The furniture scene turned into the tracer's scene: containers per node, meshes per material
// group, loose meshes, lamps, counts; and a converted room traced at any thread count.
#include "raytracer/RtContainer.h"
#include "raytracer/RtConvert.h"
#include "raytracer/RtPostEffects.h"
#include "raytracer/RtRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace rt_convert_test {

// A unit square in z = 0 facing -z (towards a camera below it), one group of two triangles.
TConvertMesh SquareMesh(float z = 0)
{
    TConvertMesh m;
    m.vertices = {{{0, 0, z}, {0, 0, -1}, 0, 0}, {{0, 1, z}, {0, 0, -1}, 0, 1},
                  {{1, 1, z}, {0, 0, -1}, 1, 1}, {{1, 0, z}, {0, 0, -1}, 1, 0}};
    TConvertGroup g;
    g.indices = {0, 1, 2, 0, 2, 3};
    g.diffuse = {1, 1, 1};
    // The conversion stores one minus this value, so ones here mean a mesh that absorbs nothing.
    g.absorption = {1, 1, 1};
    m.groups.push_back(g);
    return m;
}

// The number is an index into TConvertInput::meshes; -1 makes a node without a mesh.
TConvertNode Leaf(int mesh)
{
    TConvertNode n;
    n.mesh = mesh;
    return n;
}

// Walks containers depth first and gives the meshes in child order, including the primitive itself
// if it is one. The pointers belong to the scene and are good only while it lives. The kind has to
// be checked before each cast, since the cast itself checks nothing.
std::vector<const PolyMesh *> MeshesBelow(const Primitive &p)
{
    std::vector<const PolyMesh *> out;
    if (p.kind == KindPolyMesh)
        out.push_back(static_cast<const PolyMesh *>(&p));
    if (p.kind == KindContainer)
        for (const auto &c : static_cast<const CMyRectangle &>(p).children)
            for (const PolyMesh *m : MeshesBelow(*c))
                out.push_back(m);
    return out;
}

TEST(RtConvert, HiddenMeshesAndLampBodiesMakeEmptyContainersAndNoLooseMeshes)
{
    TConvertInput in;
    in.meshes = {SquareMesh(), SquareMesh(), SquareMesh()};
    in.meshes[0].hidden = true;
    in.meshes[1].lampBody = true;
    in.meshes[2].lampBody = true;  // outside the tree too
    TConvertNode group;
    group.children = {Leaf(0), Leaf(1)};
    in.roots = {group, Leaf(-1)};
    TRtScene scene;
    TRtView view;
    const TConvertCounts counts = BuildScene(in, scene, view);
    ASSERT_EQ(scene.PrimitiveList.Items().size(), 2u);
    // Each root still gives a container, even one whose mesh is left out or that has none. Its box
    // stays at zero; a converted square would have brought boxMax.x to 1.
    for (const auto &p : scene.PrimitiveList.Items()) {
        EXPECT_EQ(p->kind, KindContainer);
        EXPECT_TRUE(MeshesBelow(*p).empty());
        EXPECT_EQ(static_cast<CMyRectangle &>(*p).boxMax.x, 0);
    }
    // The group's node: one container per child.
    const auto &second = static_cast<CMyRectangle &>(*scene.PrimitiveList.Items()[1]);
    // The first root stands last because each primitive is pushed at the head of the list.
    EXPECT_EQ(second.children.size(), 2u);
    EXPECT_EQ(counts.SceneObjectCount, 0);
}

TEST(RtConvert, GroupsShareTheMeshArraysAndTakeTheirMaterials)
{
    TConvertInput in;
    TConvertMesh m = SquareMesh();
    // The fourth row of the matrix holds the move, so the corner at x = 1 ends at 11.
    m.world.row[3] = {10, 0, 0};
    m.groups[0].glossiness = 0;
    m.groups[0].specularLevel = 0.5f;
    m.groups[0].absorption = {0.25f, 1, 0};
    // Copied after the changes above, so both groups start from the same absorption; only indices
    // and shine differ.
    TConvertGroup second = m.groups[0];
    second.indices = {0, 1, 4, 0, 2, 3, 1, 2, 3, 0, 1, 2};  // 4 is the vertex count: stored as 0
    second.glossiness = 5;
    second.specularLevel = 1;
    m.groups.push_back(second);
    TConvertGroup none;
    // A group without indices yields no mesh, hence two meshes from three groups.
    none.hasIndices = false;
    m.groups.push_back(none);
    in.meshes = {m};
    in.roots = {Leaf(0)};
    TRtScene scene;
    TRtView view;
    const TConvertCounts counts = BuildScene(in, scene, view);
    const std::vector<const PolyMesh *> meshes = MeshesBelow(*scene.PrimitiveList.Items()[0]);
    ASSERT_EQ(meshes.size(), 2u);
    // Objects and vertices are counted once per mesh, however many groups it has; faces are summed
    // over the groups, 2 for the first and 12 / 3 = 4 for the second.
    EXPECT_EQ(counts.SceneObjectCount, 1);
    EXPECT_EQ(counts.SceneVertexCount, 4);
    EXPECT_EQ(counts.SceneFaceCount, 2 + 4);
    // The pointers themselves are compared: groups of one mesh must share the arrays, not hold
    // equal copies.
    EXPECT_EQ(meshes[0]->vertices, meshes[1]->vertices);
    EXPECT_EQ(meshes[0]->normals, meshes[1]->normals);
    EXPECT_EQ(meshes[0]->texCoords, meshes[1]->texCoords);
    // Index 4 would read past the last vertex, 3.
    EXPECT_EQ(meshes[1]->indices[2], 0);
    EXPECT_FLOAT_EQ(meshes[0]->vertices[2].x, 11);  // world positions
    EXPECT_FLOAT_EQ(meshes[0]->texCoords[1].y, -1);  // v runs up
    // A glossiness of 0 becomes 1, and the specular level then drops to 0.001 instead of the 0.5
    // given. With a glossiness of 5 both values pass through unchanged.
    EXPECT_FLOAT_EQ(meshes[0]->material->glossiness, 1);
    EXPECT_FLOAT_EQ(meshes[0]->material->spec_level, 0.001f);
    EXPECT_FLOAT_EQ(meshes[1]->material->glossiness, 5);
    EXPECT_FLOAT_EQ(meshes[1]->material->spec_level, 1);
    // Stored as one minus the input: 1 - 0.25 for red, 1 - 0 for blue.
    EXPECT_FLOAT_EQ(meshes[0]->material->absorption.r, 0.75f);
    EXPECT_FLOAT_EQ(meshes[0]->material->absorption.b, 1);
    // The arrays are the scene's, one of each kind per converted mesh; without vertex normals
    // none of normals.
    ASSERT_EQ(scene.PositionArrays.size(), 1u);
    ASSERT_EQ(scene.NormalArrays.size(), 1u);
    ASSERT_EQ(scene.TexCoordArrays.size(), 1u);
    // The meshes only point into vectors held by the scene, so the scene must outlive them, and
    // those vectors must not be resized while meshes use them.
    EXPECT_EQ(meshes[0]->vertices, scene.PositionArrays[0].data());
    EXPECT_EQ(meshes[0]->normals, scene.NormalArrays[0].data());
    EXPECT_EQ(meshes[0]->texCoords, scene.TexCoordArrays[0].data());
    EXPECT_TRUE(scene.ScreenPositionArrays.empty());
    in.vertexNormals = false;
    TRtScene flat;
    BuildScene(in, flat, view);
    EXPECT_TRUE(flat.NormalArrays.empty());
    EXPECT_EQ(flat.PositionArrays.size(), 1u);
}

TEST(RtConvert, LooseMeshesTakeTheTreesAbsorptionAndTextureDirection)
{
    TConvertInput in;
    // The second mesh is named by no node, which makes it loose: it becomes a mesh directly in the
    // scene's list instead of inside a container. Its z of 2 tells it from the first one below.
    in.meshes = {SquareMesh(), SquareMesh(2)};
    in.meshes[1].groups[0].absorption = {0.25f, 1, 0};
    in.roots = {Leaf(0)};
    TRtScene scene;
    TRtView view;
    BuildScene(in, scene, view);
    ASSERT_EQ(scene.PrimitiveList.Items().size(), 2u);
    // Loose meshes are pushed after the tree, so this one is at the head.
    const auto &loose = static_cast<const PolyMesh &>(*scene.PrimitiveList.Items()[0]);
    ASSERT_EQ(loose.kind, KindPolyMesh);
    EXPECT_FLOAT_EQ(loose.vertices[0].z, 2);
    EXPECT_FLOAT_EQ(loose.texCoords[1].y, -1);
    EXPECT_FLOAT_EQ(loose.material->absorption.r, 0.75f);
    ASSERT_TRUE(loose.screenPositions);
    // The rectangle must not be left inside out, with its minimum above its maximum, as no pixel
    // would fall into it.
    EXPECT_LE(loose.screenRect.minX, loose.screenRect.maxX);
    // Only the loose mesh has pixel positions of the scene's own.
    ASSERT_EQ(scene.ScreenPositionArrays.size(), 1u);
    EXPECT_EQ(loose.screenPositions, scene.ScreenPositionArrays[0]);
    EXPECT_EQ(scene.PositionArrays.size(), 2u);
}

TEST(RtConvert, TheObjectScenesEyeLampKeepsItsMaterialApart)
{
    TConvertInput in;
    in.meshes = {SquareMesh()};
    in.roots = {Leaf(0)};
    TRtScene scene;
    TRtView view;
    BuildObjectScene(in, scene, view);
    // The mesh's material is the conversion's; the eye lamp's, white of attenuation (1, 0, 0), the preview's own.
    EXPECT_EQ(scene.SceneMaterials.size(), 1u);
    ASSERT_EQ(scene.ObjectSceneMaterials.size(), 1u);
    const Material &lamp = *scene.ObjectSceneMaterials[0];
    EXPECT_FLOAT_EQ(lamp.emissive.r, 1);
    EXPECT_FLOAT_EQ(lamp.emissive.g, 0);
    EXPECT_FLOAT_EQ(lamp.transparence[0], 1);
    const auto &items = scene.PrimitiveList.Items();
    // Looked for by its flag, so the test does not depend on where in the list the lamp was
    // pushed.
    const auto eye = std::find_if(items.begin(), items.end(), [](const auto &p) { return p->isLight; });
    ASSERT_NE(eye, items.end());
    // Compared by address: the lamp must use the preview's own material, not an equal one among
    // the conversion's.
    EXPECT_EQ(static_cast<const Surface &>(**eye).material, &lamp);
}

TEST(RtConvert, LampsCameraAndTheEyeLamp)
{
    TConvertInput in;
    in.camera.eye = {0, 0, -5};
    in.camera.target = {0, 0, 0};
    // The view plane's size is 2 x tan(fov / 2), so this angle gives 2 x 0.25 = 0.5.
    in.camera.fov = 2 * std::atan(0.25f);
    in.lightBrightness = 2;
    TConvertLight point;
    point.slot = 0;
    point.position = {1, 2, 3};
    point.ambient = {0.5f, 0.25f, 1};
    point.attenuation[0] = 1;
    point.attenuation[1] = 0.5f;
    point.castsShadows = true;
    // The other lamps are copies of the point lamp and differ only in the fields set after the
    // copy.
    TConvertLight spot = point;
    spot.slot = 402;
    spot.type = 2;
    spot.theta = 0.6f;
    spot.phi = 1.2f;
    spot.falloff = 2;
    spot.direction = {0, 0, 1};
    TConvertLight sun = point;
    sun.type = 3;
    sun.direction = {0, -1, 0};
    TConvertLight other = point;
    other.type = 7;
    in.lights = {point, spot, sun, other};
    in.virtualLight = true;
    TRtScene scene;
    TRtView view;
    const TConvertCounts counts = BuildScene(in, scene, view);
    // The type 7 lamp is passed over and the eye lamp is not counted. The list below still has
    // four entries, because the eye lamp is in it.
    EXPECT_EQ(counts.SceneLampCount, 3);
    EXPECT_NEAR(view.viewPlaneSize, 0.5f, 1e-6f);
    const auto &items = scene.PrimitiveList.Items();
    ASSERT_EQ(items.size(), 4u);
    // Pushed at the head: the eye lamp first.
    const auto &eye = static_cast<const Sphere &>(*items[0]);
    EXPECT_TRUE(eye.isLight);
    EXPECT_FALSE(eye.lightShadows);
    EXPECT_FLOAT_EQ(LampPosition(eye).z, -5);
    // The brightness of 2 is not applied to the eye lamp.
    EXPECT_FLOAT_EQ(eye.material->emissive.r, 1);
    ASSERT_EQ(items[1]->kind, KindDirectLight);
    // A directional lamp gets -1 here, where the point lamp below has its scaled attenuation.
    EXPECT_FLOAT_EQ(static_cast<const Sphere &>(*items[1]).material->emissive.g, -1);
    ASSERT_EQ(items[2]->kind, KindSpotLight);
    const auto &s = static_cast<const CSpotLight &>(*items[2]);
    // The input angles span the whole cone, while the tracer keeps halves: 0.6 / 2 and 1.2 / 2.
    EXPECT_FLOAT_EQ(s.innerHalfAngle, 0.3f);
    EXPECT_FLOAT_EQ(s.outerHalfAngle, 0.6f);
    EXPECT_FLOAT_EQ(s.material->diffuse.g, -1);
    const auto &p = static_cast<const Sphere &>(*items[3]);
    EXPECT_EQ(p.kind, KindSphere);
    EXPECT_EQ(p.visible, 0);
    EXPECT_TRUE(p.lightShadows);
    EXPECT_FLOAT_EQ(LampPosition(p).y, 2);
    // A lamp's emissive holds its attenuation, not its colour: attenuation[1] of 0.5 times the
    // brightness of 2 is 1, while green would give 0.25 x 2 = 0.5. The colour sits in
    // transparence, without the brightness, so blue stays 1.
    EXPECT_FLOAT_EQ(p.material->emissive.g, 1);  // 0.5 x the brightness
    EXPECT_FLOAT_EQ(p.material->transparence[2], 1);
    EXPECT_FLOAT_EQ(p.material->mirrored, 0.2f);

    // No field of view (an orthographic camera): traced in perspective all the same.
    in.camera.fov = 0;
    TRtScene flat;
    BuildScene(in, flat, view);
    // The formula for the plane's size would give 0 for a zero angle, and all camera rays would
    // coincide.
    EXPECT_GT(view.viewPlaneSize, 0);
}

// A room of many squares seen from below and lit from the eye.
TConvertInput Room(int w, int h)
{
    TConvertInput in;
    in.camera.eye = {0.5f, 0.5f, -4};
    in.camera.target = {0.5f, 0.5f, 0};
    in.camera.up = {0, 1, 0};
    in.camera.fov = 1;
    in.bufferWidth = w;
    in.bufferHeight = h;
    in.virtualLight = true;
    TConvertNode group;
    // Six columns and five rows, 0.3 apart with squares 0.4 wide, so neighbours overlap by 0.1.
    // The depth k % 5 differs between neighbours in a row, which gives the picture many edges
    // where one square covers another.
    for (int k = 0; k < 30; ++k) {
        TConvertMesh m = SquareMesh(float(k % 5));
        m.world.row[0] = {0.4f, 0, 0};
        m.world.row[1] = {0, 0.4f, 0};
        // k / 6 is meant as a whole-number division: it gives the row, 0 to 4.
        m.world.row[3] = {float(k % 6) * 0.3f - 0.5f, float(k / 6) * 0.3f - 0.4f, 0};
        m.groups[0].diffuse = {float(k % 3) / 2, 1, float(k % 4) / 3};
        in.meshes.push_back(m);
        group.children.push_back(Leaf(k));
    }
    // A large mesh to be cut, and one left loose.
    TConvertMesh big;
    for (int k = 0; k < 40; ++k) {
        const float x = -2 + 0.1f * float(k);
        // Taken before the three pushes, so it is the index of this triangle's first vertex. Each
        // triangle has its own vertices, 120 in all, well within 16 bits.
        const uint16_t b = uint16_t(big.vertices.size());
        big.vertices.push_back({{x, -1, 6}, {0, 0, -1}, 0, 0});
        big.vertices.push_back({{x, 2, 6}, {0, 0, -1}, 0, 1});
        big.vertices.push_back({{x + 0.1f, 2, 6}, {0, 0, -1}, 1, 1});
        if (big.groups.empty()) {
            big.groups.emplace_back();
            big.groups[0].diffuse = {1, 1, 1};
        }
        big.groups[0].indices.insert(big.groups[0].indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2)});
    }
    in.meshes.push_back(big);
    // The large mesh follows the 30 squares, so its index is 30. The square added next gets no
    // leaf and so stays loose.
    group.children.push_back(Leaf(30));
    in.meshes.push_back(SquareMesh(7));
    in.roots = {group};
    return in;
}

QImage Picture(const TConvertInput &in, int threads, bool openRects)
{
    TRtScene scene;
    TRtView view;
    BuildScene(in, scene, view);
    // Rectangles far larger than the picture can refuse no pixel. A picture traced this way
    // therefore shows what the real rectangles should give; any difference means that one of them
    // cut off something visible. They are widened before the render is made.
    if (openRects) {
        std::function<void(Primitive &)> open = [&](Primitive &p) {
            if (p.kind == KindPolyMesh)
                static_cast<PolyMesh &>(p).screenRect = {-100000, -100000, 100000, 100000};
            if (p.kind == KindContainer) {
                static_cast<CMyRectangle &>(p).screenRect = {-100000, -100000, 100000, 100000};
                for (auto &c : static_cast<CMyRectangle &>(p).children)
                    open(*c);
            }
        };
        for (const auto &p : scene.PrimitiveList.Items())
            open(*p);
    }
    TProgressiveRender render(scene, view, in.bufferWidth, in.bufferHeight, 2);
    // Nothing sets this flag, so the run goes to its end and pictures can be compared whole.
    std::atomic<bool> stop{false};
    render.Run(threads, stop);
    QImage picture(in.bufferWidth, in.bufferHeight, QImage::Format_RGB32);
    ShowPicture(render.ColourBuffers, 0, picture);
    return picture;
}

TEST(RtConvert, ConvertedRoomIsTheSameAtAnyThreadCountAndThePixelRectanglesDropNoPixel)
{
    // A wide, a tall and an odd size, so that mixed-up sides or a lost remainder in splitting up
    // the picture would show.
    for (auto [w, h] : {std::pair{64, 48}, std::pair{48, 64}, std::pair{63, 47}}) {
        const TConvertInput in = Room(w, h);
        const QImage one = Picture(in, 1, false);
        EXPECT_EQ(Picture(in, 1, true), one) << w << "x" << h;
        EXPECT_EQ(Picture(in, 2, false), one) << w << "x" << h;
        EXPECT_EQ(Picture(in, 6, false), one) << w << "x" << h;
        // Lit squares are seen: the centre is neither background nor black.
        EXPECT_NE(one.pixel(w / 2, h / 2), qRgb(0, 0, 0));
    }
}

// The runs of child containers and the search tree pass over what each child would refuse:
// camera, shadow and mirror rays give the plain walk's buffers and hit ids bit for bit.
TEST(RtConvert, ChildRunsGiveThePlainWalksPictureBitForBit)
{
    TConvertInput in = Room(80, 60);
    // Eight of the 30 squares become mirrors, and the lamp below casts shadows, so the comparison
    // covers mirror and shadow rays besides those of the camera.
    for (int k = 0; k < 30; k += 4)
        in.meshes[size_t(k)].groups[0].mirror = 0.6f;
    TConvertLight lamp;
    lamp.position = {0.5f, 0.2f, -2};
    lamp.ambient = {1, 1, 1};
    lamp.castsShadows = true;
    in.lights.push_back(lamp);
    // Holds copies, because the scene and the render end with the lambda below.
    struct TTraced {
        std::vector<ColorRGB> channel[3];
        std::vector<uint64_t> ids;
        size_t runs = 0, treeNodes = 0;
    };
    const auto trace = [&](bool plain) {
        TRtScene scene;
        TRtView view;
        BuildScene(in, scene, view);
        // Has to be set before the render is made. The counts taken after the run show that the
        // plain walk ends with neither runs nor tree nodes.
        scene.plainWalk = plain;
        TProgressiveRender render(scene, view, 80, 60, 2);
        std::atomic<bool> stop{false};
        render.Run(1, stop);
        TTraced t;
        for (int k = 0; k < 3; ++k)
            t.channel[k] = render.ColourBuffers.channel[k];
        t.ids = render.HitIds;
        std::function<void(const Primitive &)> count = [&](const Primitive &p) {
            if (p.kind != KindContainer)
                return;
            t.runs += static_cast<const CMyRectangle &>(p).runs.size();
            t.treeNodes += static_cast<const CMyRectangle &>(p).tree.nodes.size();
            for (const auto &c : static_cast<const CMyRectangle &>(p).children)
                count(*c);
        };
        for (const auto &p : scene.PrimitiveList.Items())
            count(*p);
        return t;
    };
    const TTraced fast = trace(false), plain = trace(true);
    // Without these counts the test would also pass if the fast walk had built nothing and both
    // traces were the same plain one.
    EXPECT_GT(fast.runs, 2u);
    EXPECT_EQ(plain.runs, 0u);
    EXPECT_GT(fast.treeNodes, 2u);
    EXPECT_EQ(plain.treeNodes, 0u);
    EXPECT_EQ(fast.ids, plain.ids);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(fast.channel[k].size(), plain.channel[k].size());
        // Compares bytes, not values, so even a zero of the other sign would fail. The sizes are
        // asserted first to keep memcmp inside both buffers.
        EXPECT_EQ(std::memcmp(fast.channel[k].data(), plain.channel[k].data(), fast.channel[k].size() * sizeof(ColorRGB)), 0) << k;
    }
}

// The trilinear smoothing changes edge pixels only, the same at any thread count; a flat wall
// has no edges and keeps its buffers.
TEST(RtConvert, TheTrilinearSmoothingBlendsEdgePixelsOnly)
{
    const auto smoothed = [](const TConvertInput &in, int threads, std::vector<uint16_t> *edges, TColourBuffers *before) {
        TRtScene scene;
        TRtView view;
        BuildScene(in, scene, view);
        auto render = std::make_unique<TProgressiveRender>(scene, view, in.bufferWidth, in.bufferHeight, 2);
        std::atomic<bool> stop{false};
        render->Run(threads, stop);
        // Both copies must be taken before SmoothEdges, which changes the colour buffers in place.
        if (edges)
            *edges = FindEdgePixels(render->HitVectors, render->HitIds, in.bufferWidth, in.bufferHeight);
        if (before)
            *before = render->ColourBuffers;
        const int count = render->SmoothEdges(threads, stop);
        // The count is compared only where the edges were asked for; otherwise it is compared with
        // itself and says nothing.
        EXPECT_EQ(count, edges ? CountEdgePixels(*edges) : count);
        return render->ColourBuffers;
    };
    const TConvertInput in = Room(64, 48);
    std::vector<uint16_t> edges;
    TColourBuffers before;
    const TColourBuffers one = smoothed(in, 1, &edges, &before);
    // With hardly any edges the loop below would prove little.
    ASSERT_GT(CountEdgePixels(edges), 10);
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const size_t at = one.Index(x, y);
            // The edge list is turned by half a turn against x and y here: (0, 0) looks up 47 x 64
            // + 63 = 3071, the last entry. Without the turn, changed pixels would be held against
            // the wrong marks.
            const bool edge = edges[size_t(47 - y) * 64 + size_t(63 - x)] != 0;
            const bool same = std::memcmp(&one.channel[0][at], &before.channel[0][at], sizeof(ColorRGB)) == 0;
            if (!edge) {
                EXPECT_TRUE(same) << x << "," << y;
            }
            changed += !same;
        }
    // An edge pixel may keep its colour when its neighbours have the same one, so only a few
    // changes are demanded.
    EXPECT_GT(changed, 5);
    const TColourBuffers four = smoothed(in, 4, nullptr, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::memcmp(one.channel[k].data(), four.channel[k].data(), one.channel[k].size() * sizeof(ColorRGB)), 0);

    // A flat wall filling the picture.
    TConvertInput wall;
    wall.camera.eye = {0.5f, 0.5f, -1};
    wall.camera.target = {0.5f, 0.5f, 0};
    wall.camera.up = {0, 1, 0};
    wall.camera.fov = 0.5f;
    wall.bufferWidth = 32;
    wall.bufferHeight = 24;
    wall.virtualLight = true;
    TConvertMesh m = SquareMesh();
    // The square grows to 20 x 20, from -9.5 to 10.5, around the point looked at. From a distance
    // of 1 the view is only about 0.5 high, so no border of the wall comes into the picture.
    m.world.row[0] = {20, 0, 0};
    m.world.row[1] = {0, 20, 0};
    m.world.row[3] = {-9.5f, -9.5f, 0};
    wall.meshes.push_back(m);
    TConvertNode root;
    root.children.push_back(Leaf(0));
    wall.roots = {root};
    std::vector<uint16_t> none;
    TColourBuffers flat;
    const TColourBuffers after = smoothed(wall, 2, &none, &flat);
    // The diagonal between the wall's two triangles runs through the middle of the picture and
    // must not count as an edge.
    EXPECT_EQ(CountEdgePixels(none), 0);
    EXPECT_EQ(std::memcmp(after.channel[1].data(), flat.channel[1].data(), flat.channel[1].size() * sizeof(ColorRGB)), 0);
}

}  // namespace rt_convert_test
