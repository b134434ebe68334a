/*
 * Carries the default wall, floor and ceiling coverings between the settings file and the shared
 * default objects. Loading reads three decor names, looks each up among the catalogue's wall
 * materials and applies the row through ApplyDefaultChoice; saving goes the other way and writes
 * the names that the current defaults carry. Both directions meet in the objects behind Covering
 * and Element, so a new choice reaches the file only when WriteDefaultMaterialNames is called.
 */
#include "mainwindow/DefaultMaterials.h"

#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "framework/IniFile.h"
#include "walls/DecorCoverings.h"
#include "walls/WallMaterial.h"

namespace {
const QString Section = QStringLiteral("NewProject");

WallMaterial &Covering(TDefaultCovering kind)
{
    switch (kind) {
    case TDefaultCovering::Wall: return DefaultWallMaterial();
    case TDefaultCovering::Floor: return DefaultFloorMaterial();
    // Ceil leaves the switch, so the final return serves it and every path yields a reference.
    case TDefaultCovering::Ceil: break;
    }
    return DefaultCeilMaterial();
}

ElemMat &Element(TDefaultCovering kind)
{
    switch (kind) {
    case TDefaultCovering::Wall: return DefaultWallElem();
    case TDefaultCovering::Floor: return DefaultFloorElem();
    case TDefaultCovering::Ceil: break;
    }
    return DefaultCeilElem();
}
}

TDefaultMaterialNames ReadDefaultMaterialNames(const QString &settings)
{
    const TIniFile ini(settings);
    TDefaultMaterialNames names;
    names.Wall = ini.ReadString(Section, QStringLiteral("WallTexture"), QString());
    names.Floor = ini.ReadString(Section, QStringLiteral("FloorTexture"), QString());
    // The floor must be read before this line, because its name is the fallback: FloorTexture=Oak
    // without a CeilTexture gives Oak for both.
    names.Ceil = ini.ReadString(Section, QStringLiteral("CeilTexture"), names.Floor);
    return names;
}

bool WriteDefaultMaterialNames(const QString &settings)
{
    TIniFile ini(settings);
    // The three names go to the file in one safe rewrite (each rewrite waits for the disk).
    ini.BeginUpdate();
    ini.WriteString(Section, QStringLiteral("WallTexture"), DefaultMaterialName(TDefaultCovering::Wall));
    ini.WriteString(Section, QStringLiteral("FloorTexture"), DefaultMaterialName(TDefaultCovering::Floor));
    ini.WriteString(Section, QStringLiteral("CeilTexture"), DefaultMaterialName(TDefaultCovering::Ceil));
    return ini.EndUpdate();
}

void ApplyDefaultChoice(TDefaultCovering kind, const Catalogue::TDBRowWallMaterial *row, const Catalogue::TCatalogueTables *tables)
{
    if (!row) return;
    const DecorChoice choice = DecorOf(*row, tables);
    Covering(kind) = choice.material;
    // Without an element the previous one stays, although the covering has already been replaced.
    if (choice.elem) Element(kind) = *choice.elem;
}

void LoadDefaultMaterials(const QString &settings, Catalogue::TCatalogueTables *tables)
{
    const TDefaultMaterialNames names = ReadDefaultMaterialNames(settings);
    const std::pair<TDefaultCovering, QString> kinds[] = {
        {TDefaultCovering::Wall, names.Wall}, {TDefaultCovering::Floor, names.Floor}, {TDefaultCovering::Ceil, names.Ceil}};
    for (const auto &[kind, name] : kinds) {
        // A kind without a name keeps its default; the others are still tried. The lookup result
        // needs no check here, since ApplyDefaultChoice ignores a null row.
        if (name.isEmpty() || !tables || !tables->TableWallMaterials) continue;
        ApplyDefaultChoice(kind, tables->TableWallMaterials->FindByName(name), tables);
    }
}

QString DefaultMaterialName(TDefaultCovering kind) { return Covering(kind).Name; }
