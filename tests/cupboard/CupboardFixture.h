#pragma once
// A scene with its information tree, the panel analysis and a stand-in interior: the ground of
// the cabinet tests. The stand-in's parts store only their "TDependPanel" block.
#include "CupboardTestUtil.h"
#include "PanelFixture.h"

#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/TCupboard.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>

class TStandInPart : public TDependPanel {
public:
    using TDependPanel::TDependPanel;
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override {}
};

class CupboardFixture : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        SetMouseMode(0, 0);
        UndoRedo::CreateUndoStack(50);
        standIn.Defaults = &defaults;
        standIn.Interior.emplace();
        StandIn().MakePart = [](TCupboard *c, int) { return new TStandInPart(c, &c->FSizes, c->FTree); };
        StandIn().Settings = [this](TCabinetDefaults &) {
            std::vector<TDependPanel::TSettings *> all;
            for (auto &s : interiorSettings) all.push_back(&s);
            return all;
        };
        standInLink = ProvideCupboardServices(*scene, standIn);
        TDependPanel::ClearRenumbering();
        TCupboard::Block().Node = nullptr;
    }
    void TearDown() override
    {
        while (!TCupboard::Cupboards().empty()) TCupboard::DeleteCupboard(TCupboard::Cupboards().back(), true);
        standInLink = {};
        TCupboard::Block().Node = nullptr;
        UndoRedo::DestroyUndoStack();
        PanelFixture::TearDown();
    }
    // The scene's cabinet defaults as a new document has them.
    void ResetClassSettings() { defaults = TCabinetDefaults(); }
    // The stand-in interior the scene's cabinets are made with (until UseStandardInterior).
    TCabinetInterior &StandIn() { return *standIn.Interior; }
    // The scene's cabinets take the standard interior instead.
    void UseStandardInterior() { standIn.Interior.reset(); }
    // The interior the scene's cabinets are made with.
    const TCabinetInterior &SceneInterior() const { return CabinetInterior(tree); }
    // A stand-in interior of size 0: no fronts in front of the carcass.
    void EmptyInterior()
    {
        StandIn().MakePart = [](TCupboard *c, int) {
            auto *p = new TStandInPart(c, &c->FSizes, c->FTree);
            for (int i = 0; i < 3; ++i) p->FSize.Axis(i)->SetAbsValue(0);
            return p;
        };
    }
    // A built carcass, 0.8 x 2.0 x 0.6 of the plate "ЛДСП 16" (the test's catalogue has it), the
    // back inset; `more` runs on it before its rules are made.
    TCupboard *BuildCarcass(const std::function<void(TCupboard *)> &more = {})
    {
        return TCupboardBuilder(tree).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(2.0);
            c->FSizes.Z.SetValue(0.6);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
                c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            c->BackPanel()->SetInset(true);
            if (more) more(c);
        });
    }
    // A group node of two leaves: the cabinet's node in the scene.
    int32_t GroupKey()
    {
        CRootNode *group = Group({Leaf(QStringLiteral("a")), Leaf(QStringLiteral("b"))});
        return group->GetKey();
    }
    TCupboard *NewCupboard(int32_t key)
    {
        auto *c = new TCupboard(tree);
        c->FGroupID = key;
        c->FNode = tree->FindNode(key);
        return c;
    }
    QByteArray WriteBlock(int32_t key)
    {
        TCupboard::TBlockMemoryCupboard &block = TCupboard::Block();
        block.Key = key;
        block.Tree = tree;
        QByteArray bytes(static_cast<qsizetype>(block.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0)), '\0');
        InfoFurniture::TMemoryCursor out = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        block.Memory(&out, InfoFurniture::MEMORY_WRITE, 0);
        EXPECT_TRUE(out.AtEnd());
        return bytes;
    }
    // Reads a block; the new cabinet, or none when the block was refused.
    TCupboard *ReadBlock(const QByteArray &bytes, int32_t key)
    {
        TCupboard::TBlockMemoryCupboard &block = TCupboard::Block();
        block.Key = key;
        block.Tree = tree;
        InfoFurniture::TMemoryCursor in = InfoFurniture::TMemoryCursor::ForRead(bytes);
        block.Memory(&in, InfoFurniture::MEMORY_READ, 0);
        EXPECT_TRUE(in.AtEnd());
        return TCupboard::Cupboards().back();
    }

    TDependPanel::TSettings interiorSettings[5];
    // The defaults of the scene's cabinets and parts.
    TCabinetDefaults defaults;
    // Only the interior and the defaults: provisions made later bring the look-ups and questions.
    TCupboardServices standIn;
    Events::TLink standInLink;
};
