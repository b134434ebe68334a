#pragma once
// The room plan painted over a top view: rooms, hatched walls with gaps where walls overlap,
// labels of the wall being drawn, grips, openings, the construction line and snap lines; and
// the room captions. Plan points reach pixels through the list's services.
#include "walls/WallList.h"

#include <QPainter>
#include <QSize>

struct TPlanView {
    bool topView = true;
    bool solid = false;        // render mode 0: the walls show as meshes, no plan is painted
    QSize size;                // of the view, pixels
    float screenScale = 0.1f;  // pixels of one millimetre (caption size)
};

// COLORREF (0x00BBGGRR) as a Qt colour.
QColor PlanColour(int32_t colorref);
// One decimal in the program's decimal separator.
QString PlanNumber(double value);

// Labels of the wall being drawn: its angle in degrees (0 < a <= 360) and length in millimetres.
QString WallAngleLabel(const SWall &wall);
QString WallLengthLabel(const SWall &wall);

// The plan under the scene of a wireframe or drawing top view; 0.
int DrawPlan(CWallList &list, QPainter &painter, const TPlanView &view);
void DrawRoomLabels(const CWallList &list, QPainter &painter, const TPlanView &view);
// Whether these draw anything in the view (the plan: its rooms, walls, openings, grips, guides).
bool DrawsPlan(const CWallList &list, const TPlanView &view);
bool DrawsRoomLabels(const CWallList &list, const TPlanView &view);
// Text at the middle of line a (or of b, and turned by pi, where it would stand upside down).
void DrawRotatedLabel(QPainter &painter, const WallServices &services, const SLine &a, const SLine &b,
                      const QString &text, float angle);
void DrawGuideLines(const CWallList &list, QPainter &painter, const TPlanView &view);
void DrawWallFill(const CPolyRect &rect, QPainter &painter, const WallServices &services);
void DrawWallOutline(const CPolyRect &rect, QPainter &painter, const WallServices &services);
// 0, or 22222 when the room has no area to fill.
int DrawRoomPlan(const CFloor &room, QPainter &painter, const WallServices &services);
void DrawOpeningPlan(const CHole2D &opening, QPainter &painter, const WallServices &services);
void DrawGrip(const PlanGrip &grip, QPainter &painter, const WallServices &services);
