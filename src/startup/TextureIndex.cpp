/*
 * Scans folder trees for pictures and clips and answers lookups by bare file name. A scan walks
 * the standard tree first and the user's folders after it, entering files under lower-cased names
 * so that later ones win. Lookups go through a cache of earlier answers, which has to be emptied
 * whenever the folders or the index change. Folders are stored with a leading backslash when they
 * lie below the data root, and are turned into real paths only for disk access.
 */
#include "startup/TextureIndex.h"

#include "framework/Paths.h"

#include <QDir>
#include <QFileInfo>

TTextureIndex &TextureIndex()
{
    static TTextureIndex index;
    return index;
}

QString TTextureIndex::LowerLatin(const QString &name)
{
    QString r = name;
    // Only A to Z move, by the ASCII distance of 32; Cyrillic capitals stay, so names that differ
    // in their case are different keys.
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

QString TTextureIndex::TextureFolder() { return Paths::Join(QStringLiteral("\\Textures")); }

QString TTextureIndex::RelativeFolder(const QString &absolutePath)
{
    const QString root = Paths::ProgramFolder();
    const QString path = QDir::cleanPath(absolutePath);
    // With the root "/data", "/data/Textures/A" becomes "\Textures\A". The added slash keeps
    // "/database" from counting as below the root.
    if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

QString TTextureIndex::AbsoluteFolder(const QString &folder)
{
    return folder.startsWith(QLatin1Char('\\')) ? Paths::Join(folder) : folder;
}

QString TTextureIndex::FindTexturePath(const QString &name) const
{
    const auto cached = FLookups.constFind(name);
    if (cached != FLookups.cend()) return *cached;
    QString path;
    if (Paths::IsBareFileName(name)) path = FTextureIndex.value(LowerLatin(name));
    // A file that has gone keeps its entry (the loader reports it); a folder, FIFO or device
    // under a picture's name is no texture.
    if (const QFileInfo file(path); !path.isEmpty() && file.exists() && !file.isFile()) path.clear();
    if (path.isEmpty()) path = QStringLiteral("-1");
    // The cache is keyed by the name as asked, so "A.bmp" and "a.bmp" get separate entries.
    // Storing "-1" too spares repeated disk checks for missing textures.
    FLookups.insert(name, path);
    return path;
}

void TTextureIndex::SetTexturePath(const QString &path, const QString &name)
{
    FTextureIndex.insert(LowerLatin(name), path);
    // Several spellings can lead to the one changed key, so the whole cache goes.
    FLookups.clear();
}

QString TTextureIndex::AddFolder(const QString &absolutePath)
{
    const QString folder = RelativeFolder(absolutePath);
    // Must run before the next line adds the folder to the list: a folder the scan already covers
    // is not recorded as an extra.
    if (!FExtraFolders.contains(folder) && !FTextureFolders.contains(folder)) FExtraFolders << folder;
    if (!FTextureFolders.contains(folder)) FTextureFolders << folder;
    FLookups.clear();
    return folder;
}

void TTextureIndex::RemoveFolder(int index)
{
    if (index < 0 || index >= FTextureFolders.size()) return;
    // Taken from both lists, or the next scan would bring an extra folder back. Index entries of
    // its files stay.
    FExtraFolders.removeAll(FTextureFolders.takeAt(index));
    FLookups.clear();
}

QStringList TTextureIndex::ScanTextures(const TFolderFailure &onFailure)
{
    FTextureFolders.clear();
    FLookups.clear();
    QStringList failed;
    QDir().mkpath(TextureFolder());
    ScanFolder(QStringLiteral("\\Textures"), failed, onFailure);
    for (const QString &extra : FExtraFolders)
        if (!FTextureFolders.contains(extra)) ScanFolder(extra, failed, onFailure);
    return failed;
}

bool TTextureIndex::ScanFolder(const QString &folder, QStringList &failed, const TFolderFailure &onFailure)
{
    // Listed before the checks, so a folder that fails still appears in the list.
    FTextureFolders << folder;
    const QString absolute = AbsoluteFolder(folder);
    QDir dir(absolute);
    // Name order keeps the result the same on every file system.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // An unreadable folder gives an empty entry list just as an empty one does; these checks tell
    // the two apart.
    if (!dir.exists() || !QFileInfo(absolute).isReadable() || !QFileInfo(absolute).isExecutable()) {
        failed << folder;
        if (onFailure) onFailure(folder);
        return false;
    }
    const QString separator = folder.startsWith(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    for (const QFileInfo &e : entries) {
        if (e.isDir()) {
            // Linked folders are not followed, since a link to a parent would make the recursion
            // endless.
            if (!e.isSymLink()) ScanFolder(folder + separator + e.fileName(), failed, onFailure);
            continue;
        }
        if (!e.isFile()) continue;   // FIFOs and devices are no pictures
        const QString key = LowerLatin(e.fileName());
        // Pictures, and clips for animated textures and backgrounds.
        if (key.endsWith(QLatin1String(".bmp")) || key.endsWith(QLatin1String(".jpg")) || key.endsWith(QLatin1String(".jpeg")) ||
            key.endsWith(QLatin1String(".gif")) || key.endsWith(QLatin1String(".avi")))
            FTextureIndex.insert(key, e.absoluteFilePath());   // the file's real name: names are case-sensitive here
    }
    return true;
}
