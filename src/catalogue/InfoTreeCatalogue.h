#pragma once
// The materials catalogue as the information trees ask it (a tree's `Parts.Catalogue`).
class IInfoCatalogue;
class IInfoMaterialRows;

namespace Catalogue {
// The panel kinds, the joint class of a kind and the texture file of a render material, from
// the catalogue open at the time of each question.
const IInfoCatalogue &InfoTreeCatalogue();
// The rows the material slots read (a tree's `Parts.MaterialRows`), from the catalogue open at
// the time of each question.
const IInfoMaterialRows &InfoTreeMaterialRows();
}
