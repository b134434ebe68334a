#include "nodeframes/ui/NodeFrame.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"

void TNodeFrame::SetActive(bool active)
{
    if (active == FShown) return;
    FShown = active;
    setVisible(active);
    if (active) SetNode(FNode);
}

void TNodeFrame::RenderNodeViews() const
{
    if (!FNode || !FNode->GetTree()) return;
    if (ISceneEngine *app = FNode->GetTree()->GetD3DApp()) app->RequestRender();
}
