#pragma once
// What follows the passes of a traced picture: the edge map (a neighbour's primary ray met
// another surface or one turned by more than 60 degrees), the raster filter that blends the
// colours around edge pixels or turns the picture grey or into its edges.
#include "RtTypes.h"

#include <QImage>
#include <cstdint>
#include <vector>

// One entry per pixel in picture coordinates (the buffers turned by half a turn); 1: an edge.
std::vector<uint16_t> FindEdgePixels(const std::vector<Vector3> &hitVectors, const std::vector<uint64_t> &hitIds,
                                     int width, int height);
int CountEdgePixels(const std::vector<uint16_t> &edges);
// Every one of the nine components closer than 0.01.
bool SamplesAlike(const ColorRGB a[3], const ColorRGB b[3]);
// trunc(0.3 R + 0.59 G + 0.11 B), at most 255, of colours with red in the lowest byte.
std::vector<uint8_t> ToGrey(const std::vector<uint32_t> &colours);
// n x n weights 2^(d(i) + d(j)), d(i) = min(i, n - 1 - i).
std::vector<uint16_t> BuildWeightMatrix(int n);
// The raster filter over the picture inside its two-pixel rim, reading only the colours it had
// before: grey, the white-on-black edge map, or the 5 x 5 weighted mean at edge pixels. The
// edge map is the picture's size.
void FilterPicture(QImage &picture, const std::vector<uint16_t> &edges, bool grey, bool border);

struct TColourBuffers;
// The picture of finished buffers: each pixel (the 2 x 2 means with smoothing mode 2), the
// raster filter with mode 1, then stretched to the requested size when traced at a lower quality.
QImage FinishedPicture(TColourBuffers &buffers, const std::vector<Vector3> &hitVectors,
                       const std::vector<uint64_t> &hitIds, int smoothingMode, int quality, bool grey, bool border,
                       QSize requested);
