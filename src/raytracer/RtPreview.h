#pragma once
// The material previews: one pass of primary rays at depth 2 over a small scene (no jitter,
// no background picture, buffers at twice the light of a render), and the scenes of the
// material editor: a flat square of the material or a ball on a textured ground in a box of
// sky pictures, each lit by one lamp.
#include "RtKernel.h"
#include "RtMesh.h"
#include "RtSphere.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>

// The picture of the scene seen from the view; stop is asked before each row.
QImage TracePreview(TRtScene &scene, const TRtView &view, int width, int height,
                           const std::function<bool()> &stop = {});

// The one material the editor's frames edit, shared by all of them.
Material &PreviewMaterial();

// The camera of the editor's previews: along -y at the ball.
TRtView MaterialPreviewView();
// The ball and the square of the material, which the scene does not own.
struct TPreviewObjects {
    std::unique_ptr<Sphere> PreviewSphere;
    std::unique_ptr<PolyMesh> PreviewSquare;
};
TPreviewObjects BuildPreviewObjects(TRtScene &scene, Material &material);
// The one lamp, hidden, above and behind the camera.
std::unique_ptr<Sphere> BuildLights(TRtScene &scene);
// The ground and the five sky squares, textured with the pictures given (none: untextured).
struct TPreviewEnvironment {
    std::unique_ptr<PolyMesh> GroundMesh;
    std::array<std::unique_ptr<PolyMesh>, 5> SkyMeshes;
};
TPreviewEnvironment BuildEnvironment(TRtScene &scene, const QImage &land, const QImage &sky);
// The scene of a view (sphere: the ball, the lamp, the ground, five sky squares; else the square
// and the lamp).
void BuildMaterialPreviewScene(TRtScene &scene, Material &material, bool sphere, const QImage &land,
                               const QImage &sky);
// 128 x 128 pictures of the material in the view.
QImage RenderPreview(Material &material, bool sphere, const QImage &land, const QImage &sky,
                                    const TKernelSettings &settings);
// The ground's and the sky's pictures, drawn by code.
QImage PreviewLandPicture();
QImage PreviewSkyPicture();
