/*
 * Keeps one set of callbacks for the process and lets the catalogue answer two of them; the three
 * that question or inform the user are left alone.
 */
#include "cupboard/CupboardServices.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"

TCupboardServices &CupboardServices()
{
    static TCupboardServices services;
    return services;
}

void InstallCatalogueCupboardServices()
{
    CupboardServices().PlateThickness = [](const QString &name) -> std::optional<double> {
        // Looked up on each call, so the answers follow a catalogue opened after the callbacks
        // were installed.
        Catalogue::TCatalogueDatabases *c = Catalogue::CatalogueDatabases();
        if (!c || !c->TablePlateMaterials) return std::nullopt;
        if (auto *row = c->TablePlateMaterials->FindByName(name)) return static_cast<double>(row->SizeZ);
        return std::nullopt;
    };
    CupboardServices().HasEdgeMaterial = [](const QString &name) {
        Catalogue::TCatalogueDatabases *c = Catalogue::CatalogueDatabases();
        return c && c->TableEdgeMaterials && c->TableEdgeMaterials->FindByName(name) != nullptr;
    };
}
