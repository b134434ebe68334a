#pragma once
// The material preview traced by the ray tracer's kernel: the preview scene's spheres and
// boards as its primitives, one pass of primary rays at depth 2 with the preview lighting.
#include "catalogue/MaterialPreview.h"

namespace Catalogue {
QImage TraceMaterialPreview(const TMaterialPreviewScene &scene, const std::function<bool()> &stopRequested);
}
