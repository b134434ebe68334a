#pragma once
// A scene with its information tree and panel analysis, a fresh catalogue holding fittings with
// a box model and one drill hole, and the fittings and patterns joined to the tree.
#include "BoardMeshes.h"
#include "FittingRows.h"
#include "PanelFixture.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "scene/FurnitureBrush.h"

#include <QCoreApplication>
#include <QTemporaryDir>

class FittingsFixture : public PanelFixture {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_fittings";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        PanelFixture::SetUp();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        fittingTables = Fittings::ProvideFittingTables(*scene, *Db);
        TMasterFurniture::RegisterBlocks();
        Keep(TMasterFurniture::JoinInfoTree(*tree));
        Keep(TAPatternFurniture::JoinInfoTree(*tree));
        fittingLinks = TMasterFurniture::ListenTo(*scene);
        UndoRedo::CreateUndoStack(100);
    }
    std::vector<Events::TLink> fittingLinks;
    Events::TLink fittingTables;
    void TearDown() override
    {
        for (TAPatternFurniture *p : std::vector(TAPatternFurniture::Patterns())) delete p;
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) TMasterFurniture::Free(m);
        TMasterFurniture::UnregisterBlocks();
        UndoRedo::DestroyUndoStack();
        fittingTables = {};
        PanelFixture::TearDown();
        Db.reset();
    }
    static shkaf Box(float x, float y, float z, float sx, float sy, float sz, int thin)
    {
        return BoxBoard(x, y, z, sx, sy, sz, thin);
    }
    // A fitting row with a cube model of 0.01 and one base hole at its corner along -z.
    Catalogue::TDBRowFurniture *AddFitting(const QString &name, int32_t type, int32_t typeFurn)
    {
        return AddFittingRow(*Db, name, type, typeFurn, Box(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
    }
    // Two sides 0.72 high, 0.6 deep, 0.016 thick and a bottom between them: the bottom's two
    // end faces meet the sides' inner faces.
    void BuildCabinet(float depth = 0.6f)
    {
        constexpr float T = 0.016f;
        Left = Board(Box(0, 0, 0, T, 0.72f, depth, 0), QStringLiteral("left"));
        Right = Board(Box(0.6f - T, 0, 0, T, 0.72f, depth, 0), QStringLiteral("right"));
        Bottom = Board(Box(T, 0, 0, 0.6f - 2 * T, T, depth, 1), QStringLiteral("bottom"));
        Group({Left, Right, Bottom});
        InfoJoints::AnalyseJoints(Roots());
    }
    std::vector<TInfoFurnitureNode *> Roots()
    {
        std::vector<TInfoFurnitureNode *> roots;
        for (CFurnitureNode *n = scene->GetFirst(); n; n = n->GetNext())
            if (Info(n)) roots.push_back(Info(n));
        return roots;
    }
    // The joint whose edge lies on the bottom and whose face lies on the left side.
    TInfoJoint *BottomJoint()
    {
        for (TInfoJoint *j : tree->Joints)
            if (j->GetEdge() && j->GetEdge()->Node() == Info(Bottom) && j->GetFace()->Node() == Info(Left)) return j;
        return nullptr;
    }
    // The world position of a fitting's first hole point.
    static D3DVECTOR HoleInWorld(TMasterFurniture *m)
    {
        D3DVECTOR p = m->GetHole(0)->Point;
        D3DVECTOR w;
        TransformPoint(w, p, m->FNode->WorldMatrix());
        return w;
    }

    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    CDataNode *Left = nullptr, *Right = nullptr, *Bottom = nullptr;
};
