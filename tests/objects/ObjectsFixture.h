#pragma once
// Shared set-up of the objects catalogue tests: Qt Sql's application object, a fresh folder
// with an opened objects catalogue, a scene tree without engine, and the undo stack.
#include "framework/UndoRedo/UndoRedo.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A point of the node's own frame in the room.
inline D3DVECTOR WorldPoint(CFurnitureNode *n, const D3DVECTOR &p)
{
    D3DVECTOR v{};
    TransformPoint(v, p, n->GetAbout()->m_mWorld);
    return v;
}

class TObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_objects";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        Open();
    }
    void TearDown() override
    {
        db.reset();
        UndoRedo::ClearUndo();
    }
    void Open()
    {
        db.reset();
        db = std::make_unique<Objects::TObjectDatabases>(dir.path());
        db->Open();
    }
    Objects::TDBRowObjectCatalogue *Folder(const QString &name, int32_t type = 0, Objects::TDBRowObjectCatalogue *parent = nullptr)
    {
        auto *f = db->DBTableObjectCatalogue->NewRow(parent);
        f->SetName(name);
        f->CatalogueType = type;
        f->IsModified = true;
        f->Post();
        return f;
    }
    Objects::TDBRowObjectProduct *Product(const QString &name, const QString &article, Objects::TDBRowObjectCatalogue *folder)
    {
        auto *p = db->DBTableObjectProducts->NewRow(folder);
        p->SetName(name);
        p->SetArticle(article);
        p->Post();
        return p;
    }
    // The stream of one box object of the given extent, written from a tree of its own.
    static QByteArray BoxStream(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        CFurnitureTree source;
        InsertBox(source, x0, y0, z0, x1, y1, z1);
        return Objects::WriteModelStream(&source);
    }
    static CFurnitureNode *InsertBox(CFurnitureTree &tree, float x0, float y0, float z0, float x1, float y1, float z1);
    static int TopCount(CFurnitureTree &tree)
    {
        int n = 0;
        for (CFurnitureNode *x = tree.GetFirst(); x; x = x->GetNext()) ++n;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<Objects::TObjectDatabases> db;
};
