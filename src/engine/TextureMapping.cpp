// Texture coordinates of the material groups of scene meshes from their texture states, and
// moving, scaling and turning a texture afterwards with the state kept in step.
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/Shkaf.h"

#include <cmath>
#include <set>

namespace {
constexpr float Pi = 3.1415927f, HalfPi = 1.5707964f, TwoPi = 6.2831855f;

// The result refers either to the group's own indices or to scratch, so it holds only while both
// stay unchanged; a second call with the same scratch overwrites the first result.
const std::vector<uint32_t> &GroupIndices(CD3DMesh &mesh, int g, std::vector<uint32_t> &scratch)
{
    const MeshMaterialData &group = mesh.Materials[size_t(g)];
    if (group.Indices)
        return *group.Indices;
    const uint32_t start = mesh.GroupStart(uint32_t(g));
    scratch.assign(mesh.DrawIndices().begin() + start, mesh.DrawIndices().begin() + mesh.GroupStart(uint32_t(g) + 1));
    return scratch;
}

// Writes u, v into the vertex and into the source part's vertex of that index.
void SetUV(_COMPLEXMESH &m, uint32_t index, float u, float v)
{
    D3DVERTEX &vertex = m.GetMesh()->Vertices[index];
    vertex.tu = u;
    vertex.tv = v;
    // The mesh can hold more vertices than the source part; those beyond the part's end are
    // changed in the mesh only.
    if (m.Source && !m.Source->parts.empty() && index < m.Source->parts[0].vertices.size()) {
        m.Source->parts[0].vertices[index].u = u;
        m.Source->parts[0].vertices[index].v = v;
    }
}

// Calls change once per vertex of the group, however many triangles share it. Without the set,
// doubling u on a vertex used by two triangles would multiply it by four.
template <class F> void ForDistinctVertices(_COMPLEXMESH &m, int g, F change)
{
    std::vector<uint32_t> scratch;
    std::set<uint32_t> seen;
    for (uint32_t i : GroupIndices(*m.GetMesh(), g, scratch))
        if (i < m.GetMesh()->Vertices.size() && seen.insert(i).second) {
            const D3DVERTEX &v = m.GetMesh()->Vertices[i];
            float u = v.tu, w = v.tv;
            change(u, w);
            SetUV(m, i, u, w);
        }
    m.GetMesh()->MarkChanged();
}

int CheckedGroup(CMyD3DApp &app, _COMPLEXMESH *mesh, int g)
{
    NK_CHECK_TEXT(mesh, "dwIndex");
    // -1 stands for the group under the last pick. FindPickedGroup falls back to 0, so the range
    // check after it still matters for a mesh without materials.
    if (g == -1)
        g = app.FindPickedGroup(mesh);
    NK_CHECK(g >= 0 && size_t(g) < mesh->GetMesh()->Materials.size());
    return g;
}
}

// Works in three steps: settle the mapping word, choose the axes U and V, then write coordinates
// if the word names a projection. The word and the axes are kept in the group's state, and a copy
// of that state is returned.
TEXTURESTATE CMyD3DApp::MapTexture(_COMPLEXMESH *m, int g)
{
    NK_CHECK_TEXT(m, "dwIndex");
    NK_CHECK(g >= 0 && size_t(g) < m->GetMesh()->Materials.size());
    TEXTURESTATE &state = m->TextureState(g);
    uint16_t &word = state.MappingWord;
    // An unset word becomes 0x0011, which the next step turns into 0x0012: a flat projection with
    // the axes chosen anew from the box.
    if (word == 0)
        word = 0x0011;
    if (word & 0x0001)
        word = uint16_t((word & ~0x0001) | 0x0002);
    if (word & 0x0200)
        word = uint16_t((word & ~0x0200) | 0x0010);
    D3DVECTOR mn, mx;
    GetMeshBounds(m->GetMesh(), mn, mx);
    const D3DVECTOR e = mx - mn;
    const D3DVECTOR X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    // A is the axis of the shortest side, B of the longest. A 4 x 1 x 2 box gives A = Y and B = X,
    // so the flat mapping takes U = X and V = Z, its largest face. The mix of strict and
    // non-strict comparisons keeps A and B different on equal sides: a cube gives X and Z.
    const D3DVECTOR A = e.x <= std::min(e.y, e.z) ? X : (e.y <= e.z ? Y : Z);
    const D3DVECTOR B = e.x > std::max(e.y, e.z) ? X : (e.z >= e.y ? Z : Y);
    D3DVECTOR U = state.AxisU, V = state.AxisV;
    const bool zeroAxis = (U.x == 0 && U.y == 0 && U.z == 0) || (V.x == 0 && V.y == 0 && V.z == 0);
    bool computed = true;
    std::vector<uint32_t> scratch;
    const std::vector<uint32_t> &indices = GroupIndices(*m->GetMesh(), g, scratch);
    // These three bits fix the axes outright and win over both the stored axes and the choice by
    // box or normal.
    if (word & 0x0020) {
        U = Y, V = X;
    } else if (word & 0x0040) {
        U = X, V = Y;
    } else if (word & 0x0080) {
        U = X, V = Z;
    } else if (!(word & 0x0010) && !zeroAxis) {
        // Stored axes survive only when bit 0x0010 is clear and neither of them is zero.
        computed = false;
    } else if (word & 0x0002) {
        U = B;
        V = D3DVECTOR{1, 1, 1} - A - B;
    } else if (word & 0x0004) {
        U = A, V = B;
    } else if (word & 0x0008) {
        U = B, V = A;
    } else if ((word & 0x0400) && indices.size() >= 3) {
        auto pos = [&](uint32_t i) {
            const D3DVERTEX &v = m->GetMesh()->Vertices[i];
            return D3DVECTOR{v.x, v.y, v.z};
        };
        D3DVECTOR n = Cross(pos(indices[1]) - pos(indices[0]), pos(indices[2]) - pos(indices[1]));
        const float len = Length(n);
        if (len > 0) {
            n = (1 / len) * n;
            // The direction closest to the first triangle's normal selects the axes; on a tie the
            // earlier one stays. In each row U x V equals the direction, and edits to the tables
            // must keep that. A normal of (0, 0, 1) picks entry 2: U = X, V = Y.
            const D3DVECTOR dirs[6] = {X, Y, Z, -1.0f * X, -1.0f * Y, -1.0f * Z};
            const D3DVECTOR us[6] = {{0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 0}};
            const D3DVECTOR vs[6] = {{0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}};
            int best = 0;
            for (int i = 1; i < 6; ++i)
                if (Dot(dirs[i], n) > Dot(dirs[best], n))
                    best = i;
            U = us[best];
            V = vs[best];
        } else {
            computed = false; // no area: the axes stay as they are
        }
    } else {
        computed = false;
    }
    if (computed) {
        state.AxisU = U;
        state.AxisV = V;
    }
    const D3DVECTOR W = Cross(U, V);
    const int kind = (word & 0x0002) ? 2 : (word & 0x0004) ? 4 : (word & 0x0008) ? 8 : (word & 0x0400) ? 0x400 : 0;
    // Without a projection bit the vertices keep their coordinates, and only the state below is
    // renewed.
    if (kind != 0) {
        for (uint32_t i : indices) {
            if (i >= m->GetMesh()->Vertices.size())
                continue;
            const D3DVERTEX &v = m->GetMesh()->Vertices[i];
            // The position as a fraction of the whole mesh's box, 0 to 1 on each axis, so that
            // groups of one mesh line up. A flat side gives 0 instead of a division by zero.
            const D3DVECTOR q{e.x != 0 ? (v.x - mn.x) / e.x : 0, e.y != 0 ? (v.y - mn.y) / e.y : 0,
                              e.z != 0 ? (v.z - mn.z) / e.z : 0};
            float tu, tv;
            if (kind == 2 || kind == 0x400) {
                tu = Dot(q, U);
                tv = Dot(q, V);
            } else {
                // a runs along U and b along W, and tu is the angle round V as a share of a full
                // turn. atan covers only half a turn, so a negative a adds the other half: a =
                // 0.5, b = 0 gives tu = 0.25, and a = -0.5, b = 0 gives 0.75.
                const float a = Dot(q, U) - 0.5f, b = Dot(q, W) - 0.5f;
                float t = std::fabs(a) >= 0.001f ? std::atan(b / a) : (b > 0 ? HalfPi : -HalfPi);
                t += HalfPi;
                if (a < 0)
                    t += Pi;
                tu = t / TwoPi;
                // Kind 4 runs straight along V. Kind 8 bends it through atan, so the box's ends
                // land on 0.25 and 0.75 and its middle on 0.5.
                tv = kind == 4 ? Dot(q, V) : (std::atan(2 * Dot(q, V) - 1) + HalfPi) / Pi;
            }
            SetUV(*m, i, tu, tv);
        }
        m->GetMesh()->MarkChanged();
    }
    const D3DMATRIX &w = m->GetMesh()->Matrix;
    // The lengths of the matrix rows are the mesh's scale on each axis, free of its rotation. A
    // side of 2 scaled by 3 gives a tile size of 6 along that axis.
    const D3DVECTOR scale{Length({w._11, w._12, w._13}), Length({w._21, w._22, w._23}), Length({w._31, w._32, w._33})};
    const D3DVECTOR E{scale.x * e.x, scale.y * e.y, scale.z * e.z};
    state.TileSizeU = Dot(U, E);
    state.TileSizeV = Dot(V, E);
    state.Angle = 0;
    state.OffsetU = state.OffsetV = 0;
    state.SpareFlag = 0;
    return state;
}

void CMyD3DApp::MapAllTextures(_COMPLEXMESH *m)
{
    NK_CHECK_TEXT(m, "dwIndex");
    // Bounded by both lists, since MapTexture checks the group against the materials and needs a
    // state for it.
    for (size_t g = 0; g < m->TextureStates.size() && g < m->GetMesh()->Materials.size(); ++g)
        MapTexture(m, int(g));
}

void CMyD3DApp::MoveTexture(_COMPLEXMESH *m, int g, float du, float dv)
{
    NK_CHECK_TEXT(m, "dwIndex");
    if (du == 0 && dv == 0)
        return;
    g = CheckedGroup(*this, m, g);
    TEXTURESTATE &state = m->TextureState(g);
    // Non-finite shifts are damage that the readers refuse; here they change nothing.
    if (!std::isfinite(du) || !std::isfinite(dv))
        return;
    auto wrap = [](float &offset, float delta) {
        // fmod, not repeated subtraction: a large float does not change when 1 is taken off.
        offset = std::fmod(offset + delta, 1.0f);
        // Brings the offset back into 0 to 1: 0.75 moved by 0.5 gives 0.25, and 0.25 moved by -0.5
        // gives 0.75. The negated test after it also catches NaN.
        if (offset < 0)
            offset += 1;
        if (!(offset <= 1))
            offset = 0;
    };
    wrap(state.OffsetU, du);
    wrap(state.OffsetV, dv);
    // The vertices take the full shift while the stored offset is wrapped; the two differ by whole
    // tiles.
    ForDistinctVertices(*m, g, [&](float &u, float &v) {
        u += du;
        v += dv;
    });
}

void CMyD3DApp::ScaleTexture(_COMPLEXMESH *m, int g, float fu, float fv)
{
    NK_CHECK_TEXT(m, "dwIndex");
    if (fu == 1 && fv == 1)
        return;
    g = CheckedGroup(*this, m, g);
    TEXTURESTATE &state = m->TextureState(g);
    // Larger coordinates repeat the picture more often over the same surface, so the tile shrinks:
    // a factor of 2 turns a size of 6 into 3. The factors must not be zero, as their inverses are
    // used.
    state.TileSizeU *= 1 / fu;
    state.TileSizeV *= 1 / fv;
    ForDistinctVertices(*m, g, [&](float &u, float &v) {
        u *= fu;
        v *= fv;
    });
}

void CMyD3DApp::RotateTexture(_COMPLEXMESH *m, int g, float angle)
{
    NK_CHECK_TEXT(m, "dwIndex");
    if (angle == 0 || !std::isfinite(angle))
        return;
    g = CheckedGroup(*this, m, g);
    TEXTURESTATE &state = m->TextureState(g);
    state.Angle = std::fmod(state.Angle + angle, TwoPi);
    if (state.Angle < 0)
        state.Angle += TwoPi;
    if (!(state.Angle <= TwoPi))
        state.Angle = 0;
    const float c = std::cos(angle), s = std::sin(angle);
    // Turns about the point u = v = 0 and by this call's angle alone, since the vertices already
    // carry earlier turns. A quarter turn takes (1, 0) to (0, -1).
    ForDistinctVertices(*m, g, [&](float &u, float &v) {
        const float nu = u * c + v * s, nv = -u * s + v * c;
        u = nu;
        v = nv;
    });
}

// Changes the state only; the vertices follow at the next MapTexture. Axes given here last through
// that call only if the word is not 0 and has none of the bits 0x0010, 0x0020, 0x0040, 0x0080 and
// 0x0200. A null axis keeps the stored one, and a negative g means every group.
void CMyD3DApp::SetTextureMappingAxes(_COMPLEXMESH *m, int g, uint16_t word, const D3DVECTOR *u, const D3DVECTOR *v)
{
    if (!m)
        return;
    auto set = [&](TEXTURESTATE &state) {
        state.MappingWord = word;
        if (u)
            state.AxisU = *u;
        if (v)
            state.AxisV = *v;
    };
    if (g < 0)
        for (TEXTURESTATE &state : m->TextureStates)
            set(state);
    else
        set(m->TextureState(g));
}

void CMyD3DApp::SetTextureStateFlag(_COMPLEXMESH *m, int g, uint8_t value)
{
    NK_CHECK_TEXT(m, "dwIndex");
    m->TextureState(g).SpareFlag = value;
}

// Finds the first group whose indices include all three corners of the last picked face, not
// necessarily within one triangle. No match gives 0, the same answer as the first group.
int CMyD3DApp::FindPickedGroup(_COMPLEXMESH *m)
{
    if (!m || !m->GetMesh())
        return 0;
    const uint32_t *face = LastPickedFace();
    std::vector<uint32_t> scratch;
    for (size_t c = 0; c < m->GetMesh()->Materials.size(); ++c) {
        bool marked[3] = {false, false, false};
        for (uint32_t i : GroupIndices(*m->GetMesh(), int(c), scratch)) {
            if (i == face[0])
                marked[0] = true;
            else if (i == face[1])
                marked[1] = true;
            else if (i == face[2])
                marked[2] = true;
            if (marked[0] && marked[1] && marked[2])
                return int(c);
        }
    }
    return 0;
}
