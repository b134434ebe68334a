// The open-close animation of movable parts (doors, drawers), stepped on a timer.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "editing/MotionPath.h"
#include "editing/SceneQueries.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneMath.h"

#include <QTimer>

#include <cmath>
#include <memory>

using namespace EditSteps;

// Moves a part between its home and open poses on a timer that the tree holds. The part is found
// from a mesh by climbing to a node with animation frames; each tick then sets a pose between the
// two ends and renders. AnimAtFinish tells which way the next call goes, and the timer's presence
// marks a running animation, so a tree runs one at a time.
bool IsAnimating(const CFurnitureTree *tree) { return tree && tree->m_Edit.Animation; }

bool AnimateOpenClose(CFurnitureTree *tree, _COMPLEXMESH *mesh)
{
    if (!TreeApp(tree) || IsAnimating(tree)) return false;
    CFurnitureNode *node = FindNodeByMesh(*tree, mesh);
    while (node && node->GetAbout()->AnimFrames <= 0) node = tree->GetParent(node);
    if (!node) return false;
    CFurnitureAbout *a = node->GetAbout();
    const int n = a->AnimFrames;
    a->UpdateMatrix();
    // Home is taken only while the part is closed; when open, the local matrix is no longer the
    // home one.
    if (!a->AnimAtFinish) a->AnimHome = a->m_mLocal;
    const MotionPath::TPose rest = MotionPath::PoseOf(a->AnimHome, *a);
    D3DMATRIX inverse, open;
    if (InvertMatrix(inverse, a->AnimStart) != S_OK) return false;
    // Applies the change from AnimStart to AnimFinish to the home matrix.
    MultiplyMatrix(open, a->AnimFinish, inverse);
    MultiplyMatrix(open, open, a->AnimHome);
    MotionPath::TPose opened = MotionPath::PoseOf(open, *a);
    // The short way round on every axis.
    opened.Angles = MotionPath::ShortestTurn(rest.Angles, opened.Angles);

    const bool closing = a->AnimAtFinish;
    if (!closing) a->AnimAtFinish = 1;
    tree->m_Edit.Animation = std::make_unique<QTimer>();
    QTimer *timer = tree->m_Edit.Animation.get();
    auto step = std::make_shared<int>(0);
    // The node may be deleted between ticks, so it is looked up by ID each time.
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
        // With n = 10, tick 3 gives 0.3; closing uses 0.7.
        const float t = float(j) / float(n);
        const D3DMATRIX m = MotionPath::MatrixOf(*about, MotionPath::Between(rest, opened, closing ? 1 - t : t));
        // The last closing tick restores the stored matrix itself, so no rounding remains.
        tree->SetNodeMatrix(target, j == n && closing ? about->AnimHome : m);
        if (j == n && closing) about->AnimAtFinish = 0;
        Render(tree);
        if (j >= n) finish();
    });
    timer->start(20);
    return true;
}
