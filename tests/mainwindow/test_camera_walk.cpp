/*
 * Tests StepCameraWalk, which changes a TCameraPose by one fixed step for the arrow keys held and
 * returns whether a key acted. Up and down shift eye and target together along the horizontal part
 * of the view direction; left and right turn the direction and the up vector about the vertical
 * through the eye. Each test builds a pose with Pose, steps it in place and compares the vectors
 * within a small tolerance.
 */
#include "mainwindow/CameraWalk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Derives the unit direction from the two points, so the pose starts consistent. Eye and target
// must differ, as their distance is the divisor. From {0, 2, 0} to {0, 0, 2}, d is (0, -2, 2), l
// about 2.83 and the direction about (0, -0.71, 0.71).
TCameraPose Pose(D3DVECTOR eye, D3DVECTOR target, D3DVECTOR up = {0, 1, 0})
{
    D3DVECTOR d = target - eye;
    const float l = Length(d);
    return {eye, target, up, {d.x / l, d.y / l, d.z / l}};
}

void ExpectNear(const D3DVECTOR &a, const D3DVECTOR &b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}

// The walk keeps the eye's height: a camera looking down at 45 degrees moves along the floor.
TEST(CameraWalk, UpAndDownWalkParallelToTheFloorByTheFixedStep)
{
    struct Case {
        const char *name;
        TArrowKeys keys;
        float dz; // along +z, the camera's horizontal direction
    } const cases[] = {
        {"up", {true, false, false, false}, CameraWalkStep},
        {"down", {false, true, false, false}, -CameraWalkStep},
        {"up and down cancel", {true, true, false, false}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCameraPose pose = Pose({0, 2, 0}, {0, 0, 2});
        // Opposite keys still count as acting: the result is true although the pose ends where it
        // began.
        EXPECT_TRUE(StepCameraWalk(pose, c.keys));
        ExpectNear(pose.Eye, {0, 2, c.dz});
        ExpectNear(pose.Target, {0, 0, 2 + c.dz});
        ExpectNear(pose.Up, {0, 1, 0});
    }
}

TEST(CameraWalk, TurnsTheViewAboutTheVerticalAndPutsTheTargetOneUnitAway)
{
    for (const auto &[right, angle] : {std::pair{true, CameraTurnStep}, std::pair{false, -CameraTurnStep}}) {
        SCOPED_TRACE(right ? "right" : "left");
        // The target starts 5 units away, so the length of 1 checked below can only come from the
        // turn.
        TCameraPose pose = Pose({1, 1.5f, 1}, {1, 1.5f, 6});
        TArrowKeys keys;
        (right ? keys.Right : keys.Left) = true;
        EXPECT_TRUE(StepCameraWalk(pose, keys));
        // (0, 0, 1) turned by a: x' = sin a, z' = cos a.
        ExpectNear(pose.Target - pose.Eye, {std::sin(angle), 0, std::cos(angle)});
        EXPECT_NEAR(Length(pose.Target - pose.Eye), 1.0f, 1e-6f);
        ExpectNear(pose.Eye, {1, 1.5f, 1});
        ExpectNear(pose.Dir, {std::sin(angle), 0, std::cos(angle)});
    }
}

TEST(CameraWalk, ACameraLookingStraightDownDoesNotWalkButStillTurns)
{
    TCameraPose pose = Pose({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    // The direction (0, -1, 0) has no horizontal part, so there is no way to walk along.
    StepCameraWalk(pose, {true, false, false, false});
    ExpectNear(pose.Eye, {0, 5, 0});
    ExpectNear(pose.Target, {0, 0, 0});
    StepCameraWalk(pose, {false, false, false, true});
    // Turning about the vertical leaves a vertical direction as it is; only the up vector shows
    // the turn.
    ExpectNear(pose.Up, {std::sin(CameraTurnStep), 0, std::cos(CameraTurnStep)});
    ExpectNear(pose.Target, {0, 4, 0}); // one unit below the eye
}

TEST(CameraWalk, UpAndRightTogetherWalkThenTurnInOneTickAndNoKeyChangesNothing)
{
    TCameraPose pose = Pose({0, 1, 0}, {0, 1, 3});
    EXPECT_TRUE(StepCameraWalk(pose, {true, false, false, true}));
    // The walk uses the direction from before the turn: turning first would give the eye an x
    // other than 0.
    ExpectNear(pose.Eye, {0, 1, CameraWalkStep});
    ExpectNear(pose.Target - pose.Eye, {std::sin(CameraTurnStep), 0, std::cos(CameraTurnStep)});
    const TCameraPose before = pose;
    EXPECT_FALSE(StepCameraWalk(pose, {}));
    ExpectNear(pose.Eye, before.Eye);
    ExpectNear(pose.Target, before.Target);
}
