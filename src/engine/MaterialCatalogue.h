#pragma once
// What the render-material catalogue offers the meshes: whole elements, as the project's own
// material list holds them. A value made by the catalogue and handed to whoever builds meshes
// (an application, a wall list's services); empty members find nothing.
#include "engine/ElemMat.h"

#include <QString>
#include <functional>
#include <optional>

struct TMaterialCatalogue {
    std::function<std::optional<ElemMat>(const QString &name)> LoadMaterialByName;
    std::function<bool(const QString &name)> MaterialNameExists;
    // The decor catalogue's "Color" text of a row of that name (empty: none).
    std::function<QString(const QString &name)> DecorColour;

    std::optional<ElemMat> Load(const QString &name) const
    {
        return LoadMaterialByName ? LoadMaterialByName(name) : std::nullopt;
    }
    bool NameExists(const QString &name) const { return MaterialNameExists && MaterialNameExists(name); }
    QString DecorColourOf(const QString &name) const { return DecorColour ? DecorColour(name) : QString(); }
};
