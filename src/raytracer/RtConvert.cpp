/*
 * Turns the converter's input into a ray tracer scene: a view from the camera, node trees as
 * nested containers of world-space meshes, and lamps as primitives in the same list. The scene
 * owns the vertex arrays, materials and pictures, while meshes hold bare pointers into them, so
 * the scene must outlive its meshes' use. The containers are projected, cut and bounded once the
 * trees are complete. Meshes no tree reached are added after that and projected one by one.
 */
#include "RtConvert.h"

#include "RtContainer.h"

#include <cmath>
#include <unordered_set>

TRtView ViewOfCamera(const TConvertCamera &camera)
{
    TRtView view;
    view.eye = camera.eye;
    view.target = camera.target;
    view.up = camera.up;
    // The extent of the view plane at distance one, from a field of view in radians: a right angle
    // (about 1.571) gives 2 * tan(0.785) = 2. A zero or negative angle falls back to 0.5.
    view.viewPlaneSize = camera.fov > 0 ? 2 * std::tan(camera.fov / 2) : 0.5f;
    return view;
}

// Builds an orthonormal basis at the eye. It exists only if the target differs from the eye and up
// is not parallel to the line of sight.
Transform3x4 ViewTransformOf(const TRtView &view)
{
    const Vector3 n = Normalized(view.target - view.eye);
    // Taking away up's share along n leaves the part perpendicular to the view, so up need not be
    // exact.
    const Vector3 u = Normalized(view.up - Dot(view.up, n) * n);
    const Vector3 r = Cross(n, u);
    Transform3x4 t;
    t.row[0] = {r.x, u.x, n.x};
    t.row[1] = {r.y, u.y, n.y};
    t.row[2] = {r.z, u.z, n.z};
    // Moves the eye to the origin. With the eye at (0, 0, -5) looking at the origin, n is (0, 0,
    // 1) and the last term is 5, the origin's depth.
    t.row[3] = {-Dot(view.eye, r), -Dot(view.eye, u), -Dot(view.eye, n)};
    return t;
}

namespace {
// Keeps references to the input and the scene, so both must outlive it. Every root has to pass
// through ConvertNode before LooseMeshes runs, because the latter takes whatever the former did
// not record.
class TSceneBuilder {
public:
    TSceneBuilder(const TConvertInput &input, TRtScene &scene) : In(input), Scene(scene) {}

    // Mirrors the node tree in containers. Only a childless node yields meshes: a mesh index on a
    // node with children is neither converted nor recorded here. A mesh named by two nodes is
    // converted, and counted, twice.
    void ConvertNode(const TConvertNode &node, CMyRectangle &container)
    {
        if (!node.children.empty()) {
            for (const TConvertNode &child : node.children) {
                auto sub = std::make_unique<CMyRectangle>();
                auto *c = static_cast<CMyRectangle *>(container.Add(std::move(sub)));
                ConvertNode(child, *c);
            }
            return;
        }
        if (node.mesh < 0 || node.mesh >= int(In.meshes.size()))
            return;
        // Recorded before the test below, so that a hidden mesh in the tree does not come back as
        // a loose one.
        ConvertedMeshes.insert(node.mesh);
        const TConvertMesh &m = In.meshes[size_t(node.mesh)];
        if (m.lampBody || m.hidden)
            return;
        for (auto &mesh : Leaf(node.mesh, true))
            container.Add(std::move(mesh));
    }

    void LooseMeshes(const TRenderCamera &camera)
    {
        for (int k = 0; k < int(In.meshes.size()); ++k) {
            if (In.meshes[size_t(k)].lampBody || ConvertedMeshes.count(k))
                continue;
            for (auto &mesh : Leaf(k, false)) {
                // The container steps are over by now and handle only containers, so each loose
                // mesh gets its own screen array here, in place before the projection, with the
                // pixel rectangle following from it.
                mesh->screenPositions = Scene.ScreenPositionArrays.emplace_back(std::make_shared<ScreenPositions>());
                mesh->ProjectVertices(camera);
                mesh->UpdateScreenRect();
                Scene.PrimitiveList.Push(std::move(mesh));
            }
        }
    }

    TConvertCounts counts;

private:
    // A deque does not move its elements when it grows at the end, so the returned reference, and
    // the data pointers the meshes take from it, survive later calls.
    static std::vector<Vector3> &NewArray(std::deque<std::vector<Vector3>> &arrays, size_t n)
    {
        arrays.emplace_back(n);
        return arrays.back();
    }

    // Null when there is no loader, no name, or a picture without pixels; callers store the null
    // as it is.
    std::unique_ptr<TexMap> Pixels(const QString &name) const
    {
        if (!In.texturePixels || name.isEmpty())
            return nullptr;
        auto map = In.texturePixels(name);
        return map && map->HasPixels() ? std::move(map) : nullptr;
    }

    Material *GroupMaterial(const TConvertGroup &g, bool inTree)
    {
        Material *mat = Scene.AddMaterial();
        // Values below the thresholds are replaced, not clamped: a glossiness of 0.0005 becomes 1,
        // and a specular level of 0.5 becomes 0.001.
        mat->glossiness = g.glossiness < 0.001f ? 1.0f : g.glossiness;
        mat->spec_level = g.specularLevel < 1.0f ? 0.001f : g.specularLevel;
        // What the user picks is the colour let through; the tracer wants the share absorbed.
        mat->absorption = {1 - g.absorption.r, 1 - g.absorption.g, 1 - g.absorption.b};
        mat->diffuse = g.diffuse;
        mat->specular = g.specular;
        mat->emissive = g.emissive;
        mat->transparence[0] = g.transparency;
        mat->mirrored = g.mirror;
        mat->reflectionBlur = 0;
        if (IsAviFileName(g.textureName)) {
            // A clip is loaded only for meshes of the tree; a loose mesh with an AVI name gets
            // neither clip nor picture.
            if (inTree) {
                mat->isClip = true;
                mat->clip.Load(In.texturePath ? In.texturePath(g.textureName) : QString());
            }
        } else {
            mat->picture = Pixels(g.textureName);
        }
        return mat;
    }

    // Makes one PolyMesh for each group that has indices, all sharing one set of position, normal
    // and texture arrays. Objects and vertices are therefore counted once per call, faces per
    // group.
    std::vector<std::unique_ptr<PolyMesh>> Leaf(int index, bool inTree)
    {
        const TConvertMesh &m = In.meshes[size_t(index)];
        ++counts.SceneObjectCount;
        const size_t n = m.vertices.size();
        std::vector<Vector3> &positions = NewArray(Scene.PositionArrays, n);
        std::vector<Vector3> *normals = In.vertexNormals ? &NewArray(Scene.NormalArrays, n) : nullptr;
        std::vector<Vector3> &uv = NewArray(Scene.TexCoordArrays, n);
        for (size_t i = 0; i < n; ++i) {
            const TConvertVertex &v = m.vertices[i];
            // The world transform is applied to the vertices themselves, so the mesh needs none of
            // its own. Normals are normalised again because scaling changes their length.
            positions[i] = m.world.Point(v.position);
            if (normals)
                (*normals)[i] = Normalized(m.world.Direction(v.normal));
            uv[i] = {v.tu, -v.tv, 0};
            ++counts.SceneVertexCount;
        }
        std::vector<std::unique_ptr<PolyMesh>> out;
        for (const TConvertGroup &g : m.groups) {
            if (!g.hasIndices)
                continue;
            auto mesh = std::make_unique<PolyMesh>();
            // One above the index, so it is never zero, and the same for all groups of a mesh.
            mesh->identity = uint32_t(index + 1);
            mesh->material = GroupMaterial(g, inTree);
            for (const TConvertLayer &layer : m.layers) {
                Scene.pictures.push_back(Pixels(layer.textureName));
                std::vector<Vector3> &coords = NewArray(Scene.TexCoordArrays, n);
                // Vertices beyond a short layer list keep the array's initial value.
                for (size_t j = 0; j < n && j < layer.uv.size(); ++j)
                    coords[j] = {layer.uv[j].first, layer.uv[j].second, 0};
                mesh->layers.push_back({Scene.pictures.back().get(), coords.data()});
            }
            mesh->visible = m.visible ? 1 : 0;
            mesh->castsShadows = m.castsShadows;
            mesh->receivesShadows = m.receivesShadows;
            mesh->vertexCount = int(n);
            mesh->vertices = positions.data();
            mesh->normals = normals ? normals->data() : nullptr;
            mesh->texCoords = uv.data();
            // An index past the vertices would read outside them.
            size_t usable = g.indices.size() - g.indices.size() % 3;
            // Leftover indices that make no whole triangle are dropped: 8 indices give 6, two
            // triangles.
            mesh->indices.reserve(usable);
            for (size_t i = 0; i < usable; ++i)
                mesh->indices.push_back(g.indices[i] < n ? int32_t(g.indices[i]) : 0);
            counts.SceneFaceCount += int(mesh->indices.size() / 3);
            mesh->Prepare();
            out.push_back(std::move(mesh));
        }
        return out;
    }

    const TConvertInput &In;
    TRtScene &Scene;
    std::unordered_set<int> ConvertedMeshes;  // every mesh the tree walk met, shown or not
};

TRenderCamera ProjectionOf(const TRtView &view, const TConvertInput &input)
{
    TRenderCamera camera;
    camera.eye = view.eye;
    camera.lookAt = view.target;
    camera.viewPlaneSize = view.viewPlaneSize;
    camera.ViewTransform = ViewTransformOf(view);
    camera.width = input.bufferWidth;
    camera.height = input.bufferHeight;
    return camera;
}

// Projected, cut into pieces, then the boxes and pixel rectangles.
void ContainerSteps(TRtScene &scene, const TRenderCamera &camera)
{
    // Cutting comes before the bounds so that the containers it creates get boxes and rectangles
    // too.
    ProjectContainers(scene.PrimitiveList, camera);
    SubdivideContainers(scene.PrimitiveList);
    for (const auto &p : scene.PrimitiveList.Items())
        if (p->kind == KindContainer) {
            ComputeContainerBoxes(static_cast<CMyRectangle &>(*p));
            ComputeContainerRect(static_cast<CMyRectangle &>(*p));
        }
}

template <class L>
L *NewLamp(TRtScene &scene, Vector3 at, bool shadows, ColorRGB colour, ColorRGB attenuation,
           std::deque<std::unique_ptr<Material>> *materials = nullptr)
{
    // The list takes ownership, and the raw pointer stays valid for the settings that follow. The
    // lamp's colour travels in the material's transparence and its attenuation in emissive.
    auto owned = std::make_unique<L>();
    L *lamp = owned.get();
    lamp->isLight = true;
    lamp->lightShadows = shadows;
    scene.PrimitiveList.Push(std::move(owned));
    Material *m = TRtScene::AddMaterial(materials ? *materials : scene.SceneMaterials);
    m->emissive = attenuation;
    m->transparence[0] = colour.r;
    m->transparence[1] = colour.g;
    m->transparence[2] = colour.b;
    m->mirrored = 0.2f;
    lamp->material = m;
    lamp->visible = 0;
    // Scaled to a point first, then moved to its place.
    lamp->Scale(0, 0, 0);
    lamp->Translate(at.x, at.y, at.z);
    return lamp;
}
}

TConvertCounts BuildScene(const TConvertInput &input, TRtScene &scene, TRtView &view)
{
    view = ViewOfCamera(input.camera);
    const TRenderCamera camera = ProjectionOf(view, input);

    TSceneBuilder builder(input, scene);
    for (const TConvertNode &root : input.roots) {
        auto c = std::make_unique<CMyRectangle>();
        builder.ConvertNode(root, *c);
        c->visible = 1;
        c->isLight = false;
        scene.PrimitiveList.Push(std::move(c));
    }
    // Runs when all roots are in the list, and before loose meshes and lamps join it.
    ContainerSteps(scene, camera);
    builder.LooseMeshes(camera);

    TConvertCounts counts = builder.counts;
    for (const TConvertLight &l : input.lights) {
        const float b = input.lightBrightness;
        // Brightness multiplies the attenuation terms: 0.5 at brightness 2 gives 1.
        const ColorRGB att{l.attenuation[0] * b, l.attenuation[1] * b, l.attenuation[2] * b};
        if (l.type == 1) {
            NewLamp<Sphere>(scene, l.position, l.castsShadows, l.ambient, att);
        } else if (l.type == 2) {
            auto *s = NewLamp<CSpotLight>(scene, l.position, l.castsShadows, l.ambient, att);
            s->material->diffuse = {1, -1, s->material->diffuse.b};
            s->direction = l.direction;
            // The input holds full cone angles, the lamp half ones: a phi of 1.0 becomes 0.5.
            s->outerHalfAngle = l.phi / 2;
            s->innerHalfAngle = l.theta / 2;
            s->falloff = l.falloff;
        } else if (l.type == 3) {
            // A directional lamp takes a fixed triple, so neither the input's attenuation nor the
            // brightness affects it.
            auto *d = NewLamp<CDirectLight>(scene, l.position, l.castsShadows, l.ambient, {1, -1, 0});
            d->material->diffuse = {1, -1, d->material->diffuse.b};
            d->direction = l.direction;
        } else {
            // Other types make no lamp and are not counted.
            continue;
        }
        ++counts.SceneLampCount;
    }
    // An extra white lamp at the eye, casting no shadows and left out of the lamp count.
    if (input.virtualLight)
        NewLamp<Sphere>(scene, input.camera.eye, false, {1, 1, 1}, {1, 0, 0});
    return counts;
}

// Puts all roots under a single top-level container and lights them with one shadow-casting lamp
// at the eye, whose material lives in its own list. The input's lights and the meshes outside the
// trees are not converted, and the lamp is not counted.
TConvertCounts BuildObjectScene(const TConvertInput &input, TRtScene &scene, TRtView &view)
{
    view = ViewOfCamera(input.camera);
    const TRenderCamera camera = ProjectionOf(view, input);

    TSceneBuilder builder(input, scene);
    auto root = std::make_unique<CMyRectangle>();
    root->visible = 1;
    root->isLight = false;
    for (const TConvertNode &node : input.roots) {
        auto c = std::make_unique<CMyRectangle>();
        builder.ConvertNode(node, *c);
        root->Add(std::move(c));
    }
    scene.PrimitiveList.Push(std::move(root));
    ContainerSteps(scene, camera);
    NewLamp<Sphere>(scene, input.camera.eye, true, {1, 1, 1}, {1, 0, 0}, &scene.ObjectSceneMaterials);
    return builder.counts;
}
