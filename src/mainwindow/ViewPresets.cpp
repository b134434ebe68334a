/*
 * Turns a direction preset into a grid plane and a camera, and holds on to the free camera that
 * the preset replaces. A fixed table gives each direction its up vector and the side on which the
 * eye stands. Keep, before a preset, and Restore, afterwards, both act only on a view with a free
 * camera's caption.
 */
#include "mainwindow/ViewPresets.h"

#include "framework/Translate.h"

namespace {
struct TDirectionRow {
    const char *caption;
    int grid;
    D3DVECTOR up, away;
    bool floor; // top and bottom look at the origin, the others at half the height
};
const TDirectionRow &Row(TViewDirection d)
{
    // Indexed by the enum's number, so the rows must follow the order of TViewDirection.
    static const TDirectionRow rows[] = {
        {"Сверху", 1, {0, 0, 1}, {0, 1, 0}, true},   {"Снизу", 1, {0, 0, -1}, {0, -1, 0}, true},
        {"Спереди", 0, {0, 1, 0}, {0, 0, -1}, false}, {"Сзади", 0, {0, 1, 0}, {0, 0, 1}, false},
        {"Слева", 2, {0, 1, 0}, {-1, 0, 0}, false},   {"Справа", 2, {0, 1, 0}, {1, 0, 0}, false},
    };
    return rows[int(d)];
}
}

const char *DirectionCaption(TViewDirection direction) { return Row(direction).caption; }

TViewPlacement DirectionPlacement(TViewDirection direction, int sceneExtent, const TCameraPose *current)
{
    const TDirectionRow &row = Row(direction);
    // With an extent of 100 this is about 22: the front preset then targets (0, 11, 0) and puts
    // the eye at (0, 11, -22).
    const float d = 0.22f * float(sceneExtent);
    TViewPlacement p;
    p.GridPlane = row.grid;
    p.Up = row.up;
    if (current && Length(current->Dir) > 0) {
        p.Target = current->Target;
        p.Eye = p.Target + Length(current->Target - current->Eye) * row.away;
        return p;
    }
    p.Target = row.floor ? D3DVECTOR{0, 0, 0} : D3DVECTOR{0, d / 2, 0};
    p.Eye = p.Target + d * row.away;
    return p;
}

bool IsFreeCameraCaption(const QString &caption)
{
    for (const QString &russian : {QStringLiteral("Перспектива"), QStringLiteral("Ортография")})
        if (caption == russian || caption == TranslateText(russian)) return true;
    return false;
}

void TFreeCamera::Keep(const QString &caption, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    // Under a preset's caption nothing is kept, so a camera saved earlier survives a change from
    // preset to preset.
    if (!IsFreeCameraCaption(caption)) return;
    Saved = true;
    Eye = eye;
    Target = target;
    Up = up;
}

void TFreeCamera::Restore(const QString &caption, D3DVECTOR &eye, D3DVECTOR &target, D3DVECTOR &up)
{
    if (!Saved || !IsFreeCameraCaption(caption)) return;
    Saved = false;
    eye = Eye;
    target = Target;
    up = Up;
}
