#pragma once
// A cabinet with real drawers: the drawers' class settings back to their defaults, the cabinets
// connected to the scene.
#include "InteriorFixture.h"

#include "cupboard/Interior/BoxPanel.h"
#include "infotree/InfoNode.h"

namespace test_box_panel {

class BoxCabinet : public InteriorFixture {
protected:
    std::vector<Events::TLink> cabinetLinks;
    void SetUp() override
    {
        InteriorFixture::SetUp();
        cabinetLinks = TCupboard::ConnectCupboards(scene.get());
        Keep(TCupboard::JoinInfoTree(*tree));
    }
    void TearDown() override
    {
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        InteriorFixture::TearDown();
    }
};

}
