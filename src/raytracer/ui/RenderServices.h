#pragma once
// What the render windows take from the main window: its scene, its lamps, its report printing
// and progress bar. The main window fills the record once its scene exists.
#include "geometry/TrigTables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CMyD3DApp;
class CFurnitureTree;
class TRenderEnvironment;

struct TRenderServices {
    CMyD3DApp *App = nullptr;
    CFurnitureTree *Tree = nullptr;
    // The document's background and fog (none: the frame keeps its own).
    TRenderEnvironment *Environment = nullptr;
    // The full path of a texture file by its bare name; empty or "-1" when there is none.
    std::function<QString(const QString &name)> TexturePath;
    // The light slots of the lamps that cast shadows (at most eight are used).
    std::function<std::vector<int32_t>()> ShadowLampSlots;
    // Prints a picture file with the order's lines through the report layer (the render
    // window's print button); returns when the report is closed.
    std::function<void(const QString &pictureFile)> PrintPicture;
    // The main window's progress bar: maximum, position, shown.
    std::function<void(int maximum, int position, bool visible)> MainProgress;
    // Renders the main window's views (after a background change).
    std::function<void()> RenderViews;
    // The sine, cosine and tangent tables shared with the dimension drawing; the render dialog
    // rebuilds them once.
    TTrigTables TrigTables;
};
