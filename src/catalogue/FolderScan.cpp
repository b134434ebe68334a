/*
 * Builds an in-memory tree of a directory, each node owning its children and pointing back to its
 * parent. ScanFolder starts a fresh set of visited paths, and Scan descends with it, appending to
 * whatever the node already holds. Paths are rebuilt from the Parent links, so a child must be
 * linked before it is scanned.
 */
#include "catalogue/FolderScan.h"

#include <QDir>
#include <QFileInfo>
#include <set>

namespace Catalogue {

QString TFolders::FolderPath() const { return Parent ? Parent->FolderPath() + QLatin1Char('/') + Name : Name; }

namespace {
void Scan(TFolders &node, const QStringList &extensions, std::set<QString> &visited)
{
    const QString path = node.FolderPath();
    if (!visited.insert(QFileInfo(path).canonicalFilePath()).second) return;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink()) continue;
        if (entry.isDir()) {
            auto child = std::make_unique<TFolders>();
            child->IsFolder = true;
            child->Name = entry.fileName();
            child->Parent = &node;
            TFolders &folder = *child;
            // Moving the pointer leaves the node where it is on the heap, so `folder` stays valid.
            node.Items.push_back(std::move(child));
            Scan(folder, extensions, visited);
            continue;
        }
        const qsizetype dot = entry.fileName().lastIndexOf(QLatin1Char('.'));
        // The dot is kept: "a.b.JPG" gives ".JPG".
        const QString extension = dot < 0 ? QString() : entry.fileName().mid(dot);
        for (const QString &accepted : extensions)
            if (!extension.isEmpty() && accepted.compare(extension, Qt::CaseInsensitive) == 0) {
                auto file = std::make_unique<TFolders>();
                file->Name = entry.fileName();
                file->Parent = &node;
                node.Items.push_back(std::move(file));
            }
    }
}
}

void ScanFolder(TFolders &node, const QStringList &extensions)
{
    std::set<QString> visited;
    Scan(node, extensions, visited);
}

}
