#pragma once
// The 3D application's scene as the plain records of the conversion: the active camera, the
// scene tree's nodes, the scene-mesh list with its material groups, the light table, the lamps
// that cast shadows and the engine's texture pictures.
#include "RtConvert.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CD3DApplication;
class CFurnitureNode;
class CMyD3DApp;

// The first level of the application's loaded texture of that name as picture rows (blue in the
// low byte, the engine's fourth byte on top); none when the engine holds no such picture.
std::unique_ptr<TexMap> LoadEngineTexturePixels(const QString &name, CD3DApplication *app);

struct TEngineSceneSources {
    CMyD3DApp *App = nullptr;
    CFurnitureNode *FirstNode = nullptr;     // the scene tree's first top-level node
    std::vector<int32_t> ShadowLampSlots;    // light slots of the lamps that cast shadows
    bool VirtualLight = false;
    bool VertexNormals = true;
    float LightBrightness = 1;
    int BufferWidth = 320, BufferHeight = 240;
    std::function<QString(const QString &)> TexturePath;  // a clip's file ("-1" or empty: none)
};

class CCamera;
// A camera's eye, look-at point, up vector and field of view.
TConvertCamera CameraRecord(const CCamera &camera);

// The records of the application's scene; the texture callbacks read the application's
// textures, so the records are converted while it lives.
TConvertInput EngineSceneInput(const TEngineSceneSources &sources);

// One node (and what lies below it) as the records of a scene of its own: the object preview's.
TConvertNode EngineNodeInput(CFurnitureNode &node, TConvertInput &input);
