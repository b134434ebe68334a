// A drag in a perspective view with "Выравнивание к стенам": the object pushed through the wall
// face under the cursor comes to lie flat against it instead of piercing it.
#include "SceneEditFixture.h"
#include "regimes/SceneBinds3D.h"

#include <gtest/gtest.h>

TEST_F(SceneEdit, DraggedIntoAWallFaceItLiesFlatAgainstIt)
{
    Regime::InstallSceneBinds();
    // A wall along x whose room-side face stands at z = -1.9.
    Regime::TCBindsFurnitureTree::WallsOf() = [](CFurnitureTree *) {
        return std::vector<Regime::TBindWall>{{-3, -2, 3, -2, 0.05f, 2.5f}};
    };
    CFurnitureNode *cube = AddCube(0, 0);
    // Standing turned: its faces never meet the wall square, so only the wall face under the
    // cursor can lay it flat.
    CFurnitureAbout *about = cube->GetAbout();
    about->m_Product.name = QStringLiteral("Тумба");
    about->m_vAngles = {0, 0.5f, 0};
    about->UpdateMatrix();
    tree->ApplyMatrix(cube, nullptr);
    SetMouseMode(5, 0);
    SetBindMode(tree.get(), 2);
    // The cube's centre dragged onto the wall's face: left alone it would stand half in the wall.
    Drag(Screen(Centre(cube)), Screen({0, 0.5f, -1.9f}), 8);
    tree->ApplyAllMatrices();
    D3DVECTOR hi, lo;
    GetNodeBounds(cube, hi, lo);
    EXPECT_GT(lo.z, -1.9f - 0.002f) << lo.z << " " << hi.z;
    EXPECT_NEAR(lo.z, -1.9f, 0.01f); // against the face, not short of it
    EXPECT_NEAR(hi.z - lo.z, 1, 0.01f); // square to the wall
    EXPECT_NEAR(hi.x - lo.x, 1, 0.01f);
    Regime::TCBindsFurnitureTree::WallsOf() = nullptr;
    SetBindMode(tree.get(), 0);
    SceneBindsFactory() = nullptr;
}
