#pragma once
// The catalogue's cabinet products in the running main window: one dropped from "Корпусная
// мебель" into view 0, and what the project then holds (boards by name, fittings by name).
#include "TestPaths.h"
#include "ObjectsWindowFixture.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace test_objects_window_cabinets {

class CabinetProducts : public ObjectsWindow {
protected:
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(form->FurnitureTree()); }
    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) names.push_back(n->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Count(const char *name)
    {
        const std::vector<QString> names = Names();
        return static_cast<int>(std::count(names.begin(), names.end(), QString::fromUtf8(name)));
    }
    void Drop(const char *product)
    {
        if (!Browser() || !Browser()->isVisible()) {
            Command("BtnRoomCatalogue")->trigger();
            QApplication::processEvents();
        }
        if (!ItemNamed(QString::fromUtf8(product))) OpenFolder(QStringLiteral("Корпусная мебель"));
        PressProduct(QString::fromUtf8(product));
        ASSERT_TRUE(Browser()->PendingProduct);
        const QPoint centre = View()->geometry().center();
        ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseMove, centre + QPoint(10, 5), Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseButtonPress, centre + QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The box of all visible boards.
    std::pair<D3DVECTOR, D3DVECTOR> BoardsBox()
    {
        D3DVECTOR lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto &[name, box] : Boards()) {
            lo = {std::min(lo.x, box[0].x), std::min(lo.y, box[0].y), std::min(lo.z, box[0].z)};
            hi = {std::max(hi.x, box[1].x), std::max(hi.y, box[1].y), std::max(hi.z, box[1].z)};
        }
        return {lo, hi};
    }
    // The fittings of the project by name: how many of each.
    std::map<QString, int> Fittings()
    {
        std::map<QString, int> names;
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info()) ++names[m->FName];
        return names;
    }
    // Whether the node is a fitting or a part of one.
    bool IsFitting(TInfoFurnitureNode *n)
    {
        for (TMasterFurniture *m : TMasterFurniture::Masters())
            if (m->FTree == Info())
                for (TInfoFurnitureNode *up = n; up; up = up->GetParent())
                    if (up->GetKey() == m->FNodeKey) return true;
        return false;
    }
    // The world boxes of the visible boards, by board name (fittings are no boards).
    std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> Boards()
    {
        std::vector<std::pair<QString, std::array<D3DVECTOR, 2>>> boards;
        for (TInfoFurnitureNode *n : Info()->GetNodes()) {
            if (n->IsGroup() || !n->IsVisible() || IsFitting(n)) continue;
            D3DVECTOR lo, hi;
            n->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, false);
            boards.push_back({n->GetName(), {lo, hi}});
        }
        return boards;
    }
};

// With the program's materials catalogue open as well (the fittings' prices, the plates and
// the edge bands).
class CabinetsWithMaterials : public CabinetProducts {
protected:
    void SetUp() override
    {
        CabinetProducts::SetUp();
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
    }
    void TearDown() override
    {
        CabinetProducts::TearDown();
        Catalogue::CloseCatalogueDatabases();
    }
};

}
