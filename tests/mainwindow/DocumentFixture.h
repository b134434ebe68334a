#pragma once
// A document over a scene application without a display: four views with cameras, a scene tree
// whose objects get engine meshes, and the document's project-file parts.
#include "TestPaths.h"
#include "SceneTestUtil.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "mainwindow/ProjectDocument.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <memory>

struct TDocumentScene {
    CMyD3DApp App;
    std::array<std::unique_ptr<CCamera>, 4> Cameras;
    std::unique_ptr<TProjectDocument> Doc;
    CFurnitureTree *Tree = nullptr;  // the document's

    // `materials`: the catalogue the document's meshes take their materials from.
    explicit TDocumentScene(TMaterialCatalogue materials = {})
    {
        App.Materials = std::move(materials);
        App.ViewCount = 4;
        std::array<CCamera *, 4> cameras{};
        for (uint32_t i = 0; i < 4; ++i) {
            App.Views[i].Rect = RECT{int32_t(i % 2) * 400, int32_t(i / 2) * 300, int32_t(i % 2) * 400 + 400,
                                     int32_t(i / 2) * 300 + 300};
            Cameras[i] = std::make_unique<CCamera>(&App);
            cameras[i] = Cameras[i].get();
            App.SetViewCamera(i, cameras[i]);
        }
        Doc = std::make_unique<TProjectDocument>(App, cameras);
        Tree = &Doc->DocumentTree();
    }
    ~TDocumentScene()
    {
        Doc.reset();
        Tree = nullptr;
    }

    // Objects with engine meshes: built in a tree without engine, then read into the scene.
    void AddObjects(int count, int trianglesEach = 2)
    {
        CFurnitureTree source;
        for (int i = 0; i < count; ++i) {
            CDataNode *leaf = source.AddData(new CFurnitureBrush(
                MakeObject(float(i), 0, 0, float(i) + 0.5f, 0.7f, 0.6f, trianglesEach)));
            leaf->GetAbout()->m_Product.name = QStringLiteral("Шкаф %1").arg(i + 1);
            leaf->GetAbout()->m_vPosition = {float(i), 0, 0};
            // A new description draws its display colour from the clock, and the image keeps it.
            leaf->GetAbout()->m_vColour = {1, 0.25f * float(i), 0.5f};
        }
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        Tree->ReadObjects(cursor, 0, 6);
    }

    // A recognisable state of every part the document owns.
    void Populate()
    {
        AddObjects(3);
        const QString captions[4] = {QStringLiteral("Перспектива"), QStringLiteral("Спереди"), QStringLiteral("Top"),
                                     QStringLiteral("Сбоку")};
        for (uint32_t i = 0; i < 4; ++i) {
            App.SetViewName(i, captions[i]);
            App.SetViewRenderMode(i, int32_t(i));
            App.SelectView(i);
            Cameras[i]->SetLookAt({float(i) + 1.5f, 2.25f, -7}, {0, 1, 0.5f}, {0, 1, 0});
            Cameras[i]->BuildProjection(int(i % 2), 0.7f + 0.1f * float(i), 0.75f, 0.1f, 1000);
        }
        App.SelectView(0);
        Doc->Order.OrderNum = QStringLiteral("17-42");
        Doc->Order.OrderName = QStringLiteral("Кухня");
        Doc->Order.CustomerName = QStringLiteral("Иванов И. И.");
        Doc->Order.OrderAdres = QStringLiteral("ул. Ленина, 1");
        Doc->Order.DateMade = QDate(2024, 5, 20);
        Doc->Order.OrderDate = QDate(2024, 4, 2);
        Doc->Order.Additional[0] = QStringLiteral("ДСП");
        Doc->RoomSize = {4200, 2700, 3600};
        if (auto *second = Tree->GetFirst()->GetNext())
            AsComplexMesh(second->GetData()->m_pMesh)->GetMesh()->CastsShadows = false;
    }
};

inline QByteArray ReadFixture(const char *name)
{
    QFile file(TestPaths::Source("tests/mainwindow/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}
