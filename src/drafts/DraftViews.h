#pragma once
// The draft panes' view rules: the standard camera of each view kind, the zoom of a mouse drag,
// the drawing scale's text and edits, the names of the view kinds.
#include "geometry/D3DMath.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>

namespace Drafts {

// The drawing scale of a view is its screen length of one millimetre times this (over the
// sheet's factor).
inline constexpr double MillimetreScale = 0.2716870364;

struct TStandardCamera {
    D3DVECTOR Eye{}, Target{}, Up{};
    int Projection = 1;
    float Near = 0.1f, Far = 1000.0f;
};

// The camera of a view kind (an unknown kind is the front view); `centre` is the centre of the
// draft's objects (the axonometry looks at it); distance 0.22 x `cameraDistance`.
TStandardCamera StandardCamera(int kind, const D3DVECTOR &centre, float cameraDistance = 50.0f);

// The zoom of a vertical drag by dy pixels: 1 + c for c > 0, else 1 / (1 - c), c = dy * 0.005.
double DragZoomFactor(int dy);

// "M - 1 : 4.00 " for M = 0.25, "M - 2.00 : 1 " for M = 2.
QString ScaleText(double m);
// The scale edits' two numbers, the smaller side 1 and the other rounded to hundredths (exact
// halves toward zero).
std::pair<double, double> ScaleEdits(double m);

// "Аксонометрия", "Вид сверху", ... translated, by view kind.
QString ViewKindName(int kind);

}

namespace Drafts {

// "Выравнивание": the zoom of each fitted pane that gives all of them one scale, the coarsest
// (the largest millimetres per pixel) among them; bit i of `fit` marks pane i, of `perspective`
// a pane kept out of the common scale. 1 for the rest and for panes without a scale.
std::array<double, 4> CommonScaleZooms(const std::array<double, 4> &pixelsPerMillimetre, uint8_t fit, uint8_t perspective);

}
