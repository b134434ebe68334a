#pragma once
// Face-list helpers the plane and its figures share: both take their normal from their largest
// face and list each vertex once.
#include "infotree/InfoAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace InfoPlaneFaces {
bool Coincide(const Obj &mesh, int32_t i, int32_t j);
template <class L> void AppendUnique(L &list, int32_t value)
{
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}
// The largest face of the list (first of equal ones), or -1 when every area is not a number.
int32_t LargestFace(const Obj &mesh, const InfoAnalysis::TIndexList &faces, InfoAnalysis::TFaceAreas *areas);
// Normal and point of the largest face (first of equal ones), pointing against the winding
// normal of the first face; false for no faces or a zero normal. The winding normal is worked
// out for the chosen face only (and once, when it is also the first face).
bool LargestFaceNormal(const Obj &mesh, const InfoAnalysis::TIndexList &faces, const D3DMATRIX &world, D3DVECTOR &normal,
                       D3DVECTOR *point, InfoAnalysis::TFaceAreas *areas,
                       int32_t *largestFace = nullptr);
bool MatchesFirstFace(const Obj &mesh, const InfoAnalysis::TIndexList &faces, const D3DVECTOR &normal, bool world,
                      const D3DMATRIX &matrix);
}
