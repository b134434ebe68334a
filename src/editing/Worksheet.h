#pragma once
// The paper sheet of a view (`CWorksheet`): a format at a scale and an anchor, a point of the
// view that stays on the same place of the scene while the camera pans and zooms.
#include "geometry/D3DMath.h"

#include <cstdint>

class CMyD3DApp;

class CWorksheet {
public:
    float AnchorX = 0, AnchorY = 0;  // pixels relative to the view's origin
    int Scale = 50;                  // 1 : Scale
    float Width = 210.0f, Height = 297.0f;  // millimetres
    int LastX = 0, LastY = 0;        // drawing-panel pixels
    D3DVECTOR ScenePoint{};

    // Attaches the anchor to the scene point it shows (on the camera's eye plane).
    void RememberScenePoint(CMyD3DApp *app);
    // Moves the anchor to where its scene point now lies.
    void FollowScenePoint(CMyD3DApp *app);
    void MouseDown(CMyD3DApp *app, int button, uint8_t shift, int x, int y);
    void MouseMove(CMyD3DApp *app, uint8_t shift, int x, int y);
    void MouseUp(CMyD3DApp *app, int button, uint8_t shift, int x, int y);
};
