#pragma once
// A scene tree with its information tree and the panel analysis connected; boards inserted and
// analysed the way the scene's insertion does it.
#include "InfoTreeTestUtil.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"

// The thickness of the fixtures' boards (18 mm chipboard).
constexpr float T = 0.018f;

class PanelFixture : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        InfoAnalysis::ConnectPanelAnalysis(*tree);
    }
    CDataNode *Board(shkaf object, const QString &name = QStringLiteral("board")) { return BoardIn(*scene, std::move(object), name); }
    // A board of another scene tree (a second document's).
    CDataNode *BoardIn(CFurnitureTree &into, shkaf object, const QString &name = QStringLiteral("board"))
    {
        CDataNode *leaf = into.AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = name;
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        InfoFurniture::AnalyseInfoNode(&into, leaf->GetKey());
        return leaf;
    }
    // A board whose new nodes the tree gives the type (0: classified as usual).
    CDataNode *BoardAs(int32_t type, shkaf object, const QString &name = QStringLiteral("board"))
    {
        const TForcedNodeType forced(tree, type);
        return Board(std::move(object), name);
    }
    TInfoObj &Record(CFurnitureNode *leaf, std::size_t i = 0) { return *Info(leaf)->InfoObjs.at(i); }
    std::vector<TInfoPolygon *> MainOutlines(CFurnitureNode *leaf)
    {
        std::vector<TInfoPolygon *> out;
        Info(leaf)->PlanesPanel.at(0)->CollectPolygons(out);
        return out;
    }
};
