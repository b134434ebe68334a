#pragma once
// Export of a catalogue branch as ordinary folders: one 3DS model per product (its parts gathered
// into one multi-part object with names shortened to the format's 8 characters) and the textures
// it names.
#include "objects/ObjectDatabases.h"

#include <QStringList>
#include <functional>

namespace Objects {

// At most 8 characters: Cyrillic written in Latin letters, blanks and hard and soft signs
// dropped, unique against `given` (upper-cased) with "~" and a counter.
QString TransliterateShortName(const QString &name, const QStringList &given);
// A catalogue name as one folder name: path separators, reserved marks and control characters
// become '_', leading dots are dropped, an empty result becomes "_".
QString CleanFolderName(const QString &name);

struct TExportReport {
    int Written = 0;
    QStringList Skipped;  // products that could not be placed
    QStringList Failures; // folders or files that could not be written
};

// Exports a folder (with everything below it) or a product to `path`. Every name taken from the
// catalogue is cleaned and stays below `path`. findTexture: the full path of a texture file, or
// empty when the program has none (no copies then).
TExportReport ExportBranch(TObjectDatabases &db, TAFolderBase *row, const QString &path,
                           const std::function<QString(const QString &)> &findTexture = {});

}
