#pragma once
// What the search tree's builder (RtSearchTreeBuild.cpp) and its walk (RtSearchTree.cpp) share.
#include "RtContainer.h"

#if !defined(__SSE2__)
#error "the search tree's box and triangle tests need SSE2 (every x86-64 has it)"
#endif
#include <emmintrin.h>

namespace rt_search_tree {

using TTree = CMyRectangle::TSearchTree;

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

// Deeper trees are walked child by child; the search keeps at most three waiting children a level.
constexpr int MaxDepth = 100;

}  // namespace rt_search_tree
