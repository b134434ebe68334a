#pragma once
// The analysis records are a graph of small heap objects. A write walks it depth first and would
// wait for each object in turn; asking for the objects a few steps ahead lets their loads overlap
// with the writing. Prefetches only: nothing here changes what is written.
#include "infotree/InfoAnalysis.h"

#include <memory>
#include <vector>

namespace InfoAnalysis {

template <class T> inline void PrefetchObject(const T *object) { __builtin_prefetch(object); }
template <class T> inline void PrefetchObject(const std::unique_ptr<T> &object) { __builtin_prefetch(object.get()); }

// Every element a list points to.
template <class P> inline void PrefetchEach(const std::vector<P> &list)
{
    for (const P &p : list) PrefetchObject(p);
}

template <class V> inline void PrefetchValues(const V &values)
{
    if (!values.empty()) __builtin_prefetch(values.data());
}

// The planes of a record written one after another: while plane i is written, the figures of
// plane i + 3, the outlines of plane i + 2 and the edges of plane i + 1 are asked for, each
// stage reading only objects asked for one plane earlier.
class TPlanePrefetch {
public:
    explicit TPlanePrefetch(const std::vector<std::unique_ptr<TInfoPlane>> &planes) : FPlanes(planes)
    {
        PrefetchEach(planes);
        for (std::size_t i = 0; i < 3; ++i) Ahead(i);
    }
    // Called before plane i is written.
    void Before(std::size_t i) { Ahead(i + 3); }

private:
    void Ahead(std::size_t i)
    {
        const std::size_t n = FPlanes.size();
        if (i < n) Figures(*FPlanes[i]);
        if (i >= 1 && i - 1 < n) Outlines(*FPlanes[i - 1]);
        if (i >= 2 && i - 2 < n) Edges(*FPlanes[i - 2]);
    }
    static void Figures(const TInfoPlane &plane)
    {
        PrefetchEach(plane.FFigures);
        PrefetchValues(plane.FNumVerts);
        PrefetchValues(plane.FNumFaces);
    }
    static void Outlines(const TInfoPlane &plane)
    {
        for (const auto &figure : plane.FFigures) {
            PrefetchEach(figure->FPolygons);
            PrefetchValues(figure->FNumFaces);
            PrefetchValues(figure->FNumVerts);
        }
    }
    static void Edges(const TInfoPlane &plane)
    {
        for (const auto &figure : plane.FFigures)
            for (const auto &polygon : figure->FPolygons) {
                PrefetchValues(polygon->FNumVerts);
                PrefetchEach(polygon->FArcs);
                PrefetchEach(polygon->FSegments);
                PrefetchEach(polygon->FCurves);
            }
    }

    const std::vector<std::unique_ptr<TInfoPlane>> &FPlanes;
};

}
