// The open-close animation of movable parts (doors, drawers), stepped on a timer.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "editing/SceneQueries.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneMath.h"

#include <QTimer>

#include <cmath>
#include <memory>

using namespace EditSteps;

namespace {
float Wrap(float d) { return d > 3.1415927f ? -6.2831855f : d < -3.1415927f ? 6.2831855f : 0.0f; }

D3DVECTOR PlacementOf(const D3DMATRIX &m, const CFurnitureAbout &a, D3DVECTOR &angles)
{
    CFurnitureAbout w(a);
    w.m_mLocal = m;
    ApplyMatrixToAbout(IdentityMatrix(), &w);
    angles = w.m_vAngles;
    return w.m_vPosition;
}
}

bool IsAnimating(const CFurnitureTree *tree) { return tree && tree->m_Edit.Animation; }

bool AnimateOpenClose(CFurnitureTree *tree, _COMPLEXMESH *mesh)
{
    if (!TreeApp(tree) || IsAnimating(tree)) return false;
    CFurnitureNode *node = FindNodeByMesh(*tree, mesh);
    while (node && node->GetAbout()->m_iAnimationSteps <= 0) node = tree->GetParent(node);
    if (!node) return false;
    CFurnitureAbout *a = node->GetAbout();
    const int n = a->m_iAnimationSteps;
    a->UpdateMatrix();
    if (!a->m_bOpened) a->m_mRest = a->m_mLocal;
    D3DVECTOR e0, e1;
    const D3DVECTOR p0 = PlacementOf(a->m_mRest, *a, e0);
    D3DMATRIX inverse, open;
    if (InvertMatrix(inverse, a->m_mMotionReference) != S_OK) return false;
    MultiplyMatrix(open, a->m_mOpenMotion, inverse);
    MultiplyMatrix(open, open, a->m_mRest);
    const D3DVECTOR p1 = PlacementOf(open, *a, e1);
    // The short way round on every axis.
    float *e1c[3] = {&e1.x, &e1.y, &e1.z};
    const float e0c[3] = {e0.x, e0.y, e0.z};
    for (int k = 0; k < 3; ++k) *e1c[k] += Wrap(*e1c[k] - e0c[k]);
    D3DVECTOR alt;
    float *altc[3] = {&alt.x, &alt.y, &alt.z};
    for (int k = 0; k < 3; ++k) {
        const float d = *e1c[k] - e0c[k];
        const float s = std::fabs(d - 3.1415927f) < std::fabs(d + 3.1415927f) ? 3.1415927f : -3.1415927f;
        *altc[k] = s - *e1c[k];
        *altc[k] += Wrap(*altc[k] - e0c[k]);
    }
    if (Length(alt - e0) < Length(e1 - e0)) e1 = alt;
    for (int k = 0; k < 3; ++k) *e1c[k] += Wrap(*e1c[k] - e0c[k]);

    const bool closing = a->m_bOpened;
    if (!closing) a->m_bOpened = 1;
    tree->m_Edit.Animation = std::make_unique<QTimer>();
    QTimer *timer = tree->m_Edit.Animation.get();
    auto step = std::make_shared<int>(0);
    const uint64_t nodeId = node->ID();
    // Ends the animation from inside the timer's own signal, so the timer goes later.
    const auto finish = [tree] {
        tree->m_Edit.Animation->stop();
        tree->m_Edit.Animation.release()->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, [=]() {
        CFurnitureNode *target = CFurnitureNode::FindNodeById(nodeId);
        const int j = ++*step;
        if (!target) {
            finish();
            return;
        }
        CFurnitureAbout *about = target->GetAbout();
        CFurnitureAbout w(*about);
        const float t = float(j) / float(n);
        const float f = closing ? 1 - t : t;
        w.m_vPosition = (1 - f) * p0 + f * p1;
        w.m_vAngles = (1 - f) * e0 + f * e1;
        w.UpdateMatrix();
        tree->SetNodeMatrix(target, j == n && closing ? about->m_mRest : w.m_mLocal);
        if (j == n && closing) about->m_bOpened = 0;
        Render(tree);
        if (j >= n) finish();
    });
    timer->start(20);
    return true;
}
