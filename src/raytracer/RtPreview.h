#pragma once
// The material previews: one pass of primary rays at depth 2 over a small scene (no jitter,
// no background picture, buffers at twice the light of a render), and the scenes of the
// material editor: a flat square of the material or a ball on a textured ground in a box of
// sky pictures, each lit by one lamp.
#include "RtKernel.h"

#include <QImage>
#include <functional>

// The picture of the scene seen from the view; stop is asked before each row.
QImage TracePreviewPicture(TRtScene &scene, const TRtView &view, int width, int height,
                           const std::function<bool()> &stop = {});

// The one material the editor's frames edit, shared by all of them.
Material &PreviewMaterial();

// The camera of the editor's previews: along -y at the ball.
TRtView MaterialPreviewView();
// The scene of a view (sphere: the ball, the lamp, the ground, five sky squares; else the square
// and the lamp) around the material, which the scene does not own. Ground and sky take the
// pictures given (none: untextured).
void BuildMaterialPreviewScene(TRtScene &scene, Material &material, bool sphere, const QImage &land,
                               const QImage &sky);
// 128 x 128 pictures of the material in the view.
QImage RenderMaterialPreviewPicture(Material &material, bool sphere, const QImage &land, const QImage &sky,
                                    const TKernelSettings &settings);
// The ground's and the sky's pictures, drawn by code.
QImage PreviewLandPicture();
QImage PreviewSkyPicture();
