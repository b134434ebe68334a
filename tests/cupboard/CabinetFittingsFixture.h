#pragma once
// A cabinet test over a catalogue of fittings: a temporary fittings database the fittings
// take their rows from, the interior installed, the fitting masters' hooks connected; every
// master left is deleted and every question hook cleared at the end.
#include "CupboardFixture.h"

#include "catalogue/CatalogueDatabases.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Interior.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CabinetFittingsFixture : public CupboardFixture {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_cupboard";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        CupboardFixture::SetUp();
        catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
        catalogue.Install(scene.get());
        UseStandardInterior();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        fittingTables = Fittings::ProvideFittingTables(*scene, *Db);
        TMasterFurniture::RegisterBlocks();
        Keep(TMasterFurniture::JoinInfoTree(*tree));
        fittingLinks = TMasterFurniture::ListenTo(*scene);
    }
    std::vector<Events::TLink> fittingLinks;
    Events::TLink fittingTables;
    void TearDown() override
    {
        CupboardFixture::TearDown();
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) TMasterFurniture::Free(m);
        TMasterFurniture::UnregisterBlocks();
        fittingTables = {};
        Db.reset();
    }

    TTestCatalogue catalogue;
    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
};
