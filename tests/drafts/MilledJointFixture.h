#pragma once
// An analysed joint of two boards: an upright standing on a shelf (600 x 400 x 18 mm) at
// x = 200 mm, across the whole shelf; milled 4 mm wide and 8 mm deep on demand.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "infotree/InfoJoint.h"

class MilledJointFixture : public PanelFixture {
protected:
    CDataNode *Shelf = nullptr, *Upright = nullptr;
    CRootNode *Joined = nullptr;

    // The two boards grouped and their joint analysed; false when it is not one joint.
    bool BuildJoint()
    {
        Shelf = Board(Extrude(RectCap(0.6f, 0.4f), T), QStringLiteral("Полка"));
        TCap cap;
        cap.Points = {{0, 0}, {T, 0}, {T, 0.4f}, {0, 0.4f}};
        cap.Triangles = {{0, 1, 2}, {0, 2, 3}};
        cap.Loops = {{0, 1, 2, 3}};
        shkaf upright = Extrude(cap, 0.3f, false, 0.2f, 0, 0);
        for (ObjVertex &v : upright.parts[0].vertices) {
            const float y = v.y, z = v.z;
            v.z = T + y;
            v.y = 0.35f - z;
        }
        Upright = Board(upright, QStringLiteral("Стойка"));
        Joined = Group({Shelf, Upright});
        std::vector<TInfoFurnitureNode *> roots{Info(Joined)};
        InfoJoints::AnalyseJoints(roots);
        return tree->Joints.size() == 1;
    }
    void MillJoint()
    {
        TInfoJoint::TDataCutter &cut = tree->Joints.front()->FDataCutter;
        cut.FIsCutter = true;
        cut.FDepth = 0.008;
        cut.FWidth = 0.004;
    }
};
