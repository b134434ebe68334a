#pragma once
// A scene tree's information for tests of the scene alone: it describes nothing, and answers
// how a node shows through the function a test sets (empty: shown).
#include "scene/SceneServices.h"

#include <functional>

class TSceneInformationStub : public ISceneInformation {
public:
    std::function<bool(TInfoFurnitureNode *)> Shown;

    void NodeArrived(CFurnitureTree &, int32_t) override {}
    void NodeLeaving(CFurnitureTree &, int32_t, bool) override {}
    void TreeEmptying(CFurnitureTree &) override {}
    void TreeGoing(CFurnitureTree &) override {}
    void NodeRegrouped(TInfoFurnitureNode *) override {}
    void HoldArrivals() override {}
    void ReleaseArrivals() override {}
    void MoveStarted(CFurnitureTree &) override {}
    void MoveFinished(CFurnitureTree &) override {}
    bool ShowsNode(TInfoFurnitureNode *info) const override { return !Shown || Shown(info); }
    bool IsGroupNode(TInfoFurnitureNode *) const override { return false; }
    bool IsStandaloneNode(TInfoFurnitureNode *) const override { return true; }
    uint32_t MemoryImage(CFurnitureTree &, InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
};
