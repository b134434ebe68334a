/*
 * Computes how draft panes look at their drawings and how their scale is shown. View kinds are the
 * numbers 0 to 6, and StandardCamera and ViewKindName share their order, so a new kind needs both.
 * The functions keep no state between calls.
 */
#include "drafts/DraftViews.h"

#include "framework/Translate.h"

#include <algorithm>
#include <cmath>

namespace Drafts {

TStandardCamera StandardCamera(int kind, const D3DVECTOR &c, float cameraDistance)
{
    // The default distance of 50 gives d = 11 and h = 5.5.
    const float d = 0.22f * cameraDistance, h = d / 2;
    TStandardCamera cam;
    switch (kind) {
    case 0: cam.Eye = {c.x + d / 3, c.y + d / 3, c.z - d / 3}; cam.Target = c; cam.Up = {0, 1, 0}; break;
    // Looking straight down or up, a Y up vector would be parallel to the line of sight, so Z
    // serves instead.
    case 1: cam.Eye = {0, d, 0}; cam.Target = {0, 0, 0}; cam.Up = {0, 0, 1}; break;
    case 2: cam.Eye = {0, -d, 0}; cam.Target = {0, 0, 0}; cam.Up = {0, 0, -1}; break;
    case 3: cam.Eye = {-d, h, 0}; cam.Target = {0, h, 0}; cam.Up = {0, 1, 0}; break;
    case 4: cam.Eye = {d, h, 0}; cam.Target = {0, h, 0}; cam.Up = {0, 1, 0}; break;
    case 6: cam.Eye = {0, h, d}; cam.Target = {0, h, 0}; cam.Up = {0, 1, 0}; break;
    default: cam.Eye = {0, h, -d}; cam.Target = {0, h, 0}; cam.Up = {0, 1, 0}; break;
    }
    return cam;
}

double DragZoomFactor(int dy)
{
    // 100 pixels give 1.5 and -100 give 1 / 1.5, so dragging back the same distance undoes the
    // zoom.
    const double c = dy * 0.005;
    return c > 0 ? 1 + c : 1 / (1 - c);
}

namespace {
// Hundredths, to the nearest, exact halves toward zero.
double Hundredths(double v)
{
    const double scaled = v * 100;
    const double down = std::floor(scaled);
    const double frac = scaled - down;
    return (frac > 0.5 ? down + 1 : down) / 100;
}
}

QString ScaleText(double m)
{
    // A scale of exactly 1 takes the second form, "M - 1 : 1.00 "; m must not be zero, as its
    // reciprocal is shown.
    if (m > 1) return QStringLiteral("M - ") + QString::number(m, 'f', 2) + QStringLiteral(" : 1 ");
    return QStringLiteral("M - 1 : ") + QString::number(1 / m, 'f', 2) + QStringLiteral(" ");
}

std::pair<double, double> ScaleEdits(double m)
{
    if (m >= 1) return {Hundredths(m), 1};
    return {1, Hundredths(1 / m)};
}

QString ViewKindName(int kind)
{
    static const char *const Names[] = {"Аксонометрия", "Вид сверху", "Вид снизу", "Вид слева",
                                        "Вид справа", "Вид спереди", "Вид сзади"};
    if (kind < 0 || kind > 6) return QString();
    return TranslateText(QString::fromUtf8(Names[kind]));
}

}

namespace Drafts {

std::array<double, 4> CommonScaleZooms(const std::array<double, 4> &pixelsPerMillimetre, uint8_t fit, uint8_t perspective)
{
    std::array<double, 4> zooms{1, 1, 1, 1};
    const auto counts = [&](size_t v) { return (fit & (1u << v)) && !(perspective & (1u << v)) && pixelsPerMillimetre[v] > 0; };
    double common = 0;
    for (size_t v = 0; v < 4; ++v)
        if (counts(v)) common = std::max(common, 1 / pixelsPerMillimetre[v]);
    if (common <= 0) return zooms;
    // Panes at 2 and 4 pixels per millimetre have a common 0.5 and get zooms 1 and 0.5, after
    // which both show 2. No zoom exceeds 1.
    for (size_t v = 0; v < 4; ++v)
        if (counts(v)) zooms[v] = (1 / pixelsPerMillimetre[v]) / common;
    return zooms;
}

}
