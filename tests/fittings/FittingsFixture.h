#pragma once
// A scene with its information tree and panel analysis, a fresh catalogue holding fittings with
// a box model and one drill hole, and the fittings' hooks connected.
#include "BoardMeshes.h"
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
        Fittings::FittingCatalogue().Tables = Db.get();
        TMasterFurniture::Connect();
        TAPatternFurniture::Connect();
        UndoRedo::CreateUndoStack(100);
    }
    void TearDown() override
    {
        for (TAPatternFurniture *p : std::vector(TAPatternFurniture::Patterns())) delete p;
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) delete m;
        TAPatternFurniture::Disconnect();
        TMasterFurniture::Disconnect();
        UndoRedo::DestroyUndoStack();
        PanelFixture::TearDown();
        Fittings::FittingCatalogue().Tables = nullptr;
        Db.reset();
    }
    // A box board: min corner, sizes, the thin axis (cyclic turns keep the winding outward).
    static shkaf Box(float x, float y, float z, float sx, float sy, float sz, int thin)
    {
        shkaf s;
        if (thin == 2) s = Extrude(RectCap(sx, sy), sz);
        if (thin == 0) s = Extrude(RectCap(sy, sz), sx);
        if (thin == 1) s = Extrude(RectCap(sz, sx), sy);
        for (ObjVertex &v : s.parts[0].vertices) {
            const float u = v.x, w = v.y, t = v.z;
            if (thin == 0) v = {t, u, w};
            if (thin == 1) v = {w, t, u};
            v.x += x;
            v.y += y;
            v.z += z;
        }
        return s;
    }
    // A fitting row with a cube model of 0.01 and one base hole at its corner along -z.
    Catalogue::TDBRowFurniture *AddFitting(const QString &name, int32_t type, int32_t typeFurn)
    {
        auto *row = Db->TableFurnitures->NewRow(nullptr);
        row->SetName(name);
        row->Type = type;
        row->TypeFurn = typeFurn;
        row->IsModified = true;
        row->Post();
        CFurnitureTree model(&engine);
        CDataNode *leaf = model.AddData(new CFurnitureBrush(Box(0, 0, 0, 0.01f, 0.01f, 0.01f, 2)));
        leaf->GetAbout()->m_Product.name = name;
        Fittings::StoreFittingModel(*row, &model);
        auto *hole = Db->TableHolesFurniture->NewRow(nullptr);
        hole->ParentIndex = row->Index;
        hole->Vector[2] = -1;
        hole->Diameter = 0.005;
        hole->Length = 0.01;
        hole->IsBase = true;
        hole->IsModified = true;
        hole->Post();
        return row;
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
