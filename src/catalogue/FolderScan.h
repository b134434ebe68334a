#pragma once
// A scanned disk folder tree for "Загрузить из папки": folders and the picture files of the
// accepted extensions, names sorted, links not followed and a folder reached twice not read
// again (a folder loop ends).
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Catalogue {

struct TFolders {
    bool IsFolder = false;
    std::vector<std::unique_ptr<TFolders>> Items;
    QString Name; // the root: the chosen folder's full path
    TFolders *Parent = nullptr;

    // The root's path, then each name below it, joined by '/'.
    QString FolderPath() const;
};

// Fills `node` (a folder) depth first: sub-folders and the files whose extension ("." and
// what follows the last dot, letter case ignored) stands in `extensions`, once per listing.
void ScanFolder(TFolders &node, const QStringList &extensions);

}
