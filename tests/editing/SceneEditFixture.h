#pragma once
// A scene application with one view and a recording device, a scene tree bound to it with a
// selection controller, and the undo stack: the ground of the editing tests.
#include "../engine/RecordingDevice.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"
#include "scene/ModelParts.h"
#include "scene/NodeGeometry.h"
#include "engine/SceneDrawing.h"
#include "editing/SceneEdit.h"
#include "ScenePoints.h"

#include <gtest/gtest.h>
#include <memory>

class SceneEdit : public ::testing::Test, public RecordedOneView {
protected:
    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        ASSERT_TRUE(CreateOneView({0, 0, 400, 300}));
        app->SetViewRenderMode(0, 0);  // solid: picks hit the faces
        app->SelectView(0);
        camera->SetViewAndProjection(0, {0, 6, 6}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        tree = std::make_unique<CFurnitureTree>(app.get());
        controler.m_pApp = app.get();
        tree->SetController(&controler);
        lampsChunk = InstallLampHooks(lamps, app.get(), tree.get());
        SetMouseMode(0, 0);
    }
    void TearDown() override
    {
        lamps.Clear();
        lampsChunk.clear();
        controler.Select(nullptr);
        tree.reset();
        UndoRedo::ClearUndo();
        SetMouseMode(0, 0);
    }
    // A cube of edge s standing on the floor at (x, z), inserted as one object.
    CFurnitureNode *AddCube(float x, float z, float s = 1)
    {
        const auto box = MakeBoxObject(s, x, s / 2, z);
        InsertObject(tree.get(), box.get(), 0);
        return tree->GetNodeAt(0);
    }
    // Where a world point shows on the screen.
    QPoint Screen(const D3DVECTOR &p) { return ScreenPoint(*app, p); }
    D3DVECTOR Centre(CFurnitureNode *node) { return NodeCentre(*tree, node); }
    void Click(QPoint p, uint8_t shift = 0)
    {
        OnMouseDown(tree.get(), 0, shift, p.x(), p.y());
        OnMouseUp(tree.get(), 0, shift, p.x(), p.y());
    }
    void Drag(QPoint from, QPoint to, int steps = 4)
    {
        OnMouseDown(tree.get(), 0, SS_LEFT, from.x(), from.y());
        for (int i = 1; i <= steps; ++i)
            OnMouseMove(tree.get(), true, SS_LEFT, from.x() + (to.x() - from.x()) * i / steps,
                        from.y() + (to.y() - from.y()) * i / steps);
        OnMouseUp(tree.get(), 0, 0, to.x(), to.y());
    }

    CControler controler;
    std::unique_ptr<CFurnitureTree> tree;
    TLamps lamps;
    std::vector<Events::TLink> lampsChunk;
};
