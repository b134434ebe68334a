// The objects' animation: "Анимация объектов" puts the views in the mode where a click plays the
// object under the cursor; the button beside it plays every animated object at once, each from
// where it stands to its finish pose, or back on the next play.
#include "editing/MotionPath.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "fittings/MasterFurniture.h"
#include "framework/Translate.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoNode.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "scene/FurnitureTree.h"
#include "startup/Translation.h"

#include <QAction>
#include <QThread>

void TSDIAppForm::WireAnimation()
{
    if (!FMainToolBar) return;
    QAction *mode = FMainToolBar->AddCommand(QStringLiteral("AnimationSB"), QStringLiteral("nk-animation"),
                                             NkText("Анимация объектов"), [this] { AnimationSBClick(); });
    mode->setCheckable(true);
    // The click has pressed it already; the command keeps it down.
    QAction *all = FMainToolBar->AddCommand(QStringLiteral("AnimationAllSB"), QStringLiteral("nk-animation-all"), QString(),
                                            [this] { AnimationAllSBClick(); });
    all->setToolTip(QString());
}

void TSDIAppForm::AnimationSBClick()
{
    FFurnitureTree->DeselectAll();
    ReleaseWorkModes({"BtnObjects", "BtnRoom", "BtnRoomLight"});
    if (QAction *mode = findChild<QAction *>(QStringLiteral("AnimationSB")); mode && !mode->isChecked()) mode->setChecked(true);
    SetMouseMode(MOUSE_MODE_OPEN_CLOSE, 0);
    FD3DApp->Render();
}

void TSDIAppForm::AnimationAllSBClick()
{
    RaiseButtons({"AnimationSB"});
    // On the UI thread without dispatching: the window answers again once the last object arrived.
    for (int frame = 1;; ++frame) {
        bool moved = false;
        for (int i = 0; i < FFurnitureTree->Count(); ++i) {
            CFurnitureNode *node = FFurnitureTree->GetNodeAt(i);
            if (node && node->GetInfoNode()) moved = AnimateObjectStep(node->GetInfoNode(), frame) || moved;
        }
        if (!moved) break;
        // One render for all objects per frame.
        if (FD3DApp->UpdateDepth > 0) FD3DApp->EndUpdate();
        FD3DApp->RenderNow();
        QThread::msleep(20);
    }
    FD3DApp->Render();
}

bool TSDIAppForm::AnimateObjectStep(TInfoFurnitureNode *info, int frame)
{
    if (!info) return false;
    CFurnitureNode *node = info->GetEngineNode();
    CFurnitureAbout *about = node ? node->GetAbout() : nullptr;
    if (about && about->AnimFrames > 0 && frame <= about->AnimFrames) {
        const int n = about->AnimFrames;
        const bool backward = about->AnimAtFinish != 0;
        if (!backward && frame == 1) about->AnimHome = info->GetMatrix();
        // The stored motion from start to finish, applied where the object stood.
        D3DMATRIX inverse, finish = about->AnimHome;
        if (InvertMatrix(inverse, about->AnimStart) == S_OK) {
            MultiplyMatrix(finish, about->AnimFinish, inverse);
            MultiplyMatrix(finish, finish, about->AnimHome);
        }
        const MotionPath::TPose from = MotionPath::PoseOf(about->AnimHome, *about);
        MotionPath::TPose to = MotionPath::PoseOf(finish, *about);
        to.Angles = MotionPath::ShortestTurn(from.Angles, to.Angles);
        const float t = float(frame) / float(n), u = float(n - frame) / float(n);
        FFurnitureTree->SetNodeMatrix(node, MotionPath::MatrixOf(*about, MotionPath::Between(from, to, backward ? u : t)));
        if (frame == n) {
            about->AnimAtFinish = backward ? 0 : 1;
            FFurnitureTree->SetNodeMatrix(node, backward ? about->AnimHome : finish);
        }
        TMasterFurniture::UpdateOnNode(info, true);
        return true;
    }
    bool moved = false;
    for (TInfoFurnitureNode *child : std::vector<TInfoFurnitureNode *>(info->Children())) moved = AnimateObjectStep(child, frame) || moved;
    return moved;
}
