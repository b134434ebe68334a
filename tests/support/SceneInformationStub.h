#pragma once
// A scene tree's information for tests of the scene alone: it describes nothing, and answers
// how a node shows through the function a test sets (empty: shown).
#include "scene/SceneServices.h"

#include <functional>

class TSceneInformationStub : public ISceneInformation {
public:
    std::function<bool(TInfoFurnitureNode *)> Shown;

    void Describe(CFurnitureTree &, int32_t) override {}
    void Forget(CFurnitureTree &, int32_t, bool) override {}
    void ForgetAll(CFurnitureTree &) override {}
    void TreeGoing(CFurnitureTree &) override {}
    void PlaceChanged(TInfoFurnitureNode *) override {}
    void Pause() override {}
    void Resume() override {}
    void MoveStarted(CFurnitureTree &) override {}
    void MoveFinished(CFurnitureTree &) override {}
    bool IsShown(TInfoFurnitureNode *info) const override { return !Shown || Shown(info); }
    bool IsGroup(TInfoFurnitureNode *) const override { return false; }
    bool IsStandalone(TInfoFurnitureNode *) const override { return true; }
    uint32_t MemoryImage(CFurnitureTree &, InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
};
