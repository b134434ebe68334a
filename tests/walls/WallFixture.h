#pragma once
// A wall list on a fake top view: one pixel is a centimetre, y grows downwards on screen.
#include "walls/WallList.h"

#include <QPointF>
#include <memory>

struct TFakeTopView {
    WallServices services;
    int messages = 0;
    QString lastMessage;
    TFakeTopView()
    {
        services.ProjectPlanPoint = [](FPOINT p) { return QPointF(p.x * 100.0, -p.y * 100.0); };
        services.PixelToFloor = [](QPointF q) { return FPOINT{float(q.x() / 100.0), float(-q.y() / 100.0)}; };
        services.MetresPerPixel = [] { return 0.01f; };
        services.IsTopView = [] { return true; };
        services.ShowMessage = [this](const QString &text) {
            ++messages;
            lastMessage = text;
        };
    }
};

// A closed run of walls through the points, counter-clockwise, one wall per side.
inline void AddLoop(CWallList &list, const std::vector<FPOINT> &points)
{
    for (std::size_t i = 0; i < points.size(); ++i) list.AddWallSegment(points[i], points[(i + 1) % points.size()]);
}

inline void Rebuild(CWallList &list)
{
    list.UpdateWallJoinsAll();
    list.RebuildRooms();
}

// Two rooms side by side sharing a wall (4 x 3 m and 3 x 3 m), centred walls on one storey.
inline void AddTwoRooms(CWallList &list)
{
    list.newWallSide = 0;
    list.newWallsOnAllLevels = false;
    AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    AddLoop(list, {{4, 0}, {7, 0}, {7, 3}, {4, 3}});
    Rebuild(list);
}
