#pragma once
// The working arrays of search tree builds (the triangles' boxes and packet records), kept by
// their owner from build to build, so that a later build writes to pages already mapped instead
// of faulting in tens of megabytes (a scene's containers share one set while it is prepared).
#include <memory>

class TSearchTreeScratch {
public:
    TSearchTreeScratch();
    ~TSearchTreeScratch();
    TSearchTreeScratch(const TSearchTreeScratch &) = delete;
    TSearchTreeScratch &operator=(const TSearchTreeScratch &) = delete;
    struct TArrays;
    std::unique_ptr<TArrays> arrays;
};
