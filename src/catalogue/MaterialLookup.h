#pragma once
// The render-material catalogue's look-ups that other parts fill their elements with: a
// material by name (with its preview picture), whether a name is taken, and pictures through
// a cache of the 30 last decoded files (by path and file time). One instance serves all.
#include "engine/ElemMat.h"
#include "engine/MaterialCatalogue.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <deque>
#include <functional>

namespace Catalogue {

class TCatalogueTables;
class TDBRowMaterial;
class TDBTableMaterial;

// A render-material row as the element the engine and the walls keep (no preview).
ElemMat ElemMatOf(const TDBRowMaterial &row);

class TMaterialLookup {
public:
    static constexpr std::size_t CacheSize = 30;
    // `table` gives the render-material table (null while no catalogue is open).
    explicit TMaterialLookup(std::function<TDBTableMaterial *()> table) : FTable(std::move(table)) {}

    // Fills the element from the row of that name (letter case ignored; the element takes the
    // row's spelling); with `withPreview` its preview is the texture's picture or the
    // placeholder. False, the element untouched, for an empty name or no such row.
    bool LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview);
    // Letter case is ignored, as by the name look-up: "Lak1" is taken when "LAK1" is.
    bool MaterialExists(const QString &name);
    // The picture of a file, from the cache while the file keeps its time; a file that is not
    // a picture gives the placeholder. False, `picture` untouched, when no file is there.
    bool LoadCachedPicture(const QString &path, QImage &picture);

    static QImage UnknownPicture();
    std::size_t CachedCount() const { return FPictureCache.size(); }
    bool IsCached(const QString &path) const;

private:
    struct TCached {
        QString Path;
        QDateTime Time;
        QImage Picture;
    };
    std::function<TDBTableMaterial *()> FTable;
    std::deque<TCached> FPictureCache; // oldest first
};

// The program's instance, over the open catalogue's render materials.
TMaterialLookup &MaterialLookup();

// The meshes' look-ups over the catalogue `catalogue` gives at each look-up (null: none open):
// its render materials by name (letter case ignored) and its decors' "Color" texts.
TMaterialCatalogue MaterialLookupsOf(std::function<TCatalogueTables *()> catalogue);
// Over one catalogue, which outlives the look-ups.
TMaterialCatalogue MaterialLookupsOf(TCatalogueTables &catalogue);
// Over the program's catalogue, whichever is open when a name is looked up.
TMaterialCatalogue ProgramMaterialLookups();

}
