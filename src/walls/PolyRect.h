/*
 * Describes the plan outline of one wall as four edges that carry much of their own state. Hidden
 * stretches are added to an edge, the visible segments are asked for afterwards, and coverings,
 * cut-outs and fixed lengths are kept per part number rather than per coordinate. That makes the
 * order matter: a part number means something only against the hidden stretches the edge holds at
 * that moment. The rectangle class mostly picks an edge and forwards the call to it, while
 * selection and hit testing work across the edges.
 */
#pragma once
// The plan quadrilateral of a wall: four edges, each knowing the stretches other walls hide,
// the visible parts left between them, each part's covering and face outline, the cut-outs
// of openings and the parts whose length the user fixed.
#include "scene/ModelParts.h"   // HoleBlock
#include "scene/PlaneGeometry.h"  // FPOINT, FSEGMENT
#include "walls/WallMaterial.h"
#include "walls/WallServices.h"

#include <cfloat>
#include <vector>

using SLine = FSEGMENT;

// Largest float: an unset plan point, a missed hit, a through opening.
constexpr float WallUnset = FLT_MAX;

struct UnvisLine {
    SLine line;
    int32_t id = -1;  // wall that hides the stretch; -1: the whole edge is hidden
};

// The length is kept beside the part number, because the number alone cannot tell whether the part
// still has the size it was fixed at.
struct ConstWallNum {
    int32_t part = 0;
    float length = 0;
};

struct SLineTexture {
    int32_t part = 0;
    WallMaterial material;
    ElemMat elemMat;
    // GetPartTexCoords returns this same vector, so a part has no separate room for a face outline
    // and for texture coordinates.
    std::vector<FPOINT> outline;

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);
};

// One edge of the outline. The end points, the hidden stretches and the per-part records are
// separate members, and changing one of them inline leaves the others as they were.
class CHatchLine {
public:
    // The unset value here is the negative of WallUnset, so a test against the positive constant
    // would not recognise it. Zero could not serve, since it is a valid plan coordinate.
    float x1 = -WallUnset, y1 = -WallUnset, x2 = -WallUnset, y2 = -WallUnset;
    std::vector<UnvisLine> unvisLines;  // merged, sorted by distance of their start from the edge start
    std::vector<SLineTexture> textures;
    float hitX = -WallUnset, hitY = -WallUnset;
    // Minus one means that no part is selected; ClearSelection puts this value back.
    int32_t selectedPart = -1;
    std::vector<HoleBlock> holeBlocks;
    std::vector<ConstWallNum> fixedParts;
    bool hidden = false;

    SLine GetLine() const { return {x1, y1, x2, y2}; }
    // Moves only the end points. Hidden stretches hold plan coordinates of their own: an edge
    // taken from y = 0 to y = 1 still lists a stretch from (1, 0) to (2, 0) until ClearUnvisLines
    // is called and the stretches are added again.
    void SetLine(FPOINT a, FPOINT b) { x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y; }
    FPOINT Start() const { return {x1, y1}; }
    FPOINT End() const { return {x2, y2}; }
    void Offset(FPOINT v);

    void GetUnvisLines(std::vector<SLine> &out) const;
    void GetUnvisIds(std::vector<int32_t> &out) const;
    void GetUnvisLine(int index, SLine &line, int32_t &id) const;
    // Empties the list but leaves the `hidden` flag alone; that one is changed through SetHidden.
    void ClearUnvisLines() { unvisLines.clear(); }
    void AddUnvisLine(FPOINT a, FPOINT b, int32_t id);
    void SetHidden(bool on);
    void GetVisibleSegments(std::vector<SLine> &out) const;

    // Visible segment within one plan unit of the point (perpendicular distance), -1 for none.
    int FindPartAt(FPOINT p);
    int FindPartAtScreenXY(QPointF pixel, const WallServices &view) const;
    int FindPartAtScreen(FPOINT p, const WallServices &view) const;
    bool HitTest(FPOINT &p);
    bool HitTestScreen(FPOINT &p, const WallServices &view);
    int GetSelectedPart() const { return selectedPart; }
    void SelectPart(int segment);
    void ClearSelection() { selectedPart = -1; }

    float GetPartLength(int part) const;
    float GetLength(const QString &name) const;
    void SetPartFixed(int part, bool on);
    bool IsPartFixed(int part) const;
    bool FixedPartsChanged() const;
    void DropChangedFixedParts();

    void SetPartMaterial(int part, const WallMaterial &material);
    WallMaterial GetPartMaterial(int part) const;
    void SetPartElemMat(int part, const ElemMat &elem);
    ElemMat GetPartElemMat(int part) const;
    void SetPartOutline(int part, const std::vector<FPOINT> &outline);
    const std::vector<FPOINT> &GetPartOutline(int part) const;
    // The texture coordinates the 3D build made for a part, one pair per mesh vertex; a part
    // without a texture record gets one with the default coverings.
    void StorePartTexCoords(int part, const std::vector<FPOINT> &uv);
    const std::vector<FPOINT> &GetPartTexCoords(int part) const { return GetPartOutline(part); }
    // Tells a part that has a covering record from one that has none, without creating the record
    // as TextureOf would.
    bool HasPartTexture(int part) const { return FindTexture(part) != nullptr; }
    void AddHoleBlock(int part, const std::vector<FPOINT> &outline);
    void GetHoleOutlines(int part, std::vector<std::vector<FPOINT>> &out, bool ascending) const;
    // Drops the cut-outs of all parts of this edge at once.
    void ClearHoleBlocks() { holeBlocks.clear(); }

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);

private:
    bool PartEnds(int part, FPOINT &a, FPOINT &b) const;
    SLineTexture *FindTexture(int part);
    // Appending can reallocate `textures`, so a pointer from FindTexture or an earlier reference
    // must not be used after a call that may add a record.
    SLineTexture &TextureOf(int part);  // appended when missing
    const SLineTexture *FindTexture(int part) const;
    void MergeUnvisLines();
};

// Edge numbers run from 0 to 3. The inline forwarders index the array directly, so the caller must
// keep to that range.
class CPolyRect {
public:
    static constexpr int32_t Version = 111;

    CHatchLine lines[4];
    int32_t color = 0;
    int32_t reserved = 1;
    int32_t mode = 0;

    CPolyRect() = default;
    CPolyRect(const float corners[8], int32_t color, int32_t reserved);

    bool HitTest(FPOINT &p);
    bool HitTestScreen(FPOINT &p, const WallServices &view);
    void AddUnvisLine(int edge, FPOINT a, FPOINT b, int32_t id) { lines[edge].AddUnvisLine(a, b, id); }
    void GetUnvisLines(int edge, std::vector<SLine> &out) const { lines[edge].GetUnvisLines(out); }
    void ClearUnvisLines(int edge);
    bool FindEdgeAt(FPOINT p, int &edge, int &part);
    bool FindEdgeAtScreen(FPOINT p, int &edge, int &segment, const WallServices &view) const;
    bool FindEdgeAtScreenXY(QPointF pixel, int &edge, int &segment, const WallServices &view) const;
    void SetPartMaterial(int edge, int part, const WallMaterial &material);
    WallMaterial GetPartMaterial(int edge, int part) const;
    void GetTextures(int edge, std::vector<SLineTexture> &out) const;
    float GetLength(const QString &name) const;
    SLine GetLine(int edge) const { return lines[edge].GetLine(); }
    void GetSelectedPart(int &edge, int &segment) const;
    // A value outside 0 to 4 is ignored without notice: SetMode(5) after SetMode(2) leaves the
    // mode at 2.
    void SetMode(int m) { if (m >= 0 && m <= 4) mode = m; }
    int GetMode() const { return mode; }
    void SelectPart(int edge, int segment);
    void AddHoleBlock(int edge, int part, const std::vector<FPOINT> &outline);
    void ClearHoleBlocks();
    void GetHoleOutlines(int edge, int part, std::vector<std::vector<FPOINT>> &out) const;
    // Hands out the edge itself, not a copy, so changes made through the reference take effect at
    // once, and the reference lives no longer than this object.
    CHatchLine &GetEdge(int edge) { return lines[edge]; }
    const CHatchLine &GetEdge(int edge) const { return lines[edge]; }
    // Replaces the whole edge, its hidden stretches, coverings, cut-outs, fixed parts and
    // selection included, not just the line.
    void SetEdge(int edge, const CHatchLine &line) { lines[edge] = line; }
    void SetPartFixed(int edge, int part, bool on) { lines[edge].SetPartFixed(part, on); }
    bool IsPartFixed(int edge, int part) const { return lines[edge].IsPartFixed(part); }
    bool FixedPartsChanged() const;
    void GetUnvisLine(int edge, int index, SLine &line, int32_t &id) const;
    void HideOverlap(const CPolyRect &other, int32_t id);
    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);
    void DropChangedFixedParts();
    SLine GetAxis(int k) const;
    void ClearSelection();

    void GetCorners(FPOINT out[4]) const;
    void SetCorners(const FPOINT corners[4]);
    void SetColor(int32_t c) { color = c; }
    int32_t GetColor() const { return color; }
    void GetVisibleSegments(int edge, std::vector<SLine> &out) const { lines[edge].GetVisibleSegments(out); }
    // Works in one direction only; to show the edge again, call SetHidden(false) on the edge from
    // GetEdge.
    void HideEdge(int edge) { lines[edge].SetHidden(true); }
    bool ContainsPoint(FPOINT p) const;
    void Offset(FPOINT v);

private:
    bool CanHide(const CPolyRect &other, FPOINT p, FPOINT q) const;
};

// Plan points equal within a tolerance in both coordinates.
inline bool SamePoint(FPOINT a, FPOINT b, float tolerance = 0.001f)
{
    // The tolerance is a square around the point, not a circle: offsets of 0.0009 in both
    // coordinates still match, though the points lie about 0.0013 apart. Equality does not carry
    // over: x values 0, 0.0008 and 0.0016 match as neighbours, but the first and last do not.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}
