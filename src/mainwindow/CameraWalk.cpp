#include "mainwindow/CameraWalk.h"

#include "geometry/Vector3D.h"

namespace {
void SetView(TCameraPose &pose, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    pose.Eye = eye;
    pose.Target = target;
    pose.Up = up;
    NormalizeCopy3(pose.Dir, target - eye);
}

// Forward along the floor; a camera looking straight down has no such direction and stays.
void Walk(TCameraPose &pose, float step)
{
    D3DVECTOR along = pose.Target - pose.Eye;
    along.y = 0;
    D3DVECTOR d{0, 0, 0};
    NormalizeCopy3(d, along);
    SetView(pose, pose.Eye + step * d, pose.Target + step * d, pose.Up);
}

// The view direction and up turned about the vertical; the target ends one unit from the eye.
void Turn(TCameraPose &pose, float angle)
{
    D3DMATRIX r;
    SetRotateYMatrix(r, angle);
    D3DVECTOR dir{}, up{};
    TransformPoint3D(dir, pose.Dir, r);
    TransformPoint3D(up, pose.Up, r);
    SetView(pose, pose.Eye, pose.Eye + dir, up);
}
}

bool StepCameraWalk(TCameraPose &pose, const TArrowKeys &keys)
{
    if (keys.Up) Walk(pose, CameraWalkStep);
    if (keys.Down) Walk(pose, -CameraWalkStep);
    if (keys.Right) Turn(pose, CameraTurnStep);
    if (keys.Left) Turn(pose, -CameraTurnStep);
    return keys.Any();
}
