#pragma once
// The texture index: a texture file's bare name (lower-cased in A..Z only) to the full path of the
// file under the texture folders. Built by a depth-first scan of "\Textures" and of the folders the
// user added; a later file of the same name replaces the earlier entry.
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TTextureIndex {
public:
    // Called once for every folder that cannot be listed; the folder is skipped.
    using TFolderFailure = std::function<void(const QString &folder)>;

    // Rebuilds the folder list: "\Textures" and its subfolders, then each extra folder and its
    // subfolders; every ".bmp", ".jpg", ".jpeg", ".gif" and ".avi" file met is (re)entered into the index. Entries
    // of files that have gone stay. Returns the folders that could not be listed.
    QStringList ScanTextures(const TFolderFailure &onFailure = {});

    // The full path stored for a texture, or "-1" when there is none. Names come from project
    // files: only a bare file name is looked up (a name with a separator, "..", or an absolute
    // path gives "-1"), and a folder, FIFO or device under a picture's name is not found either.
    // Answers, misses too, are remembered until the folders or the index change.
    QString FindTexturePath(const QString &name) const;
    void SetTexturePath(const QString &path, const QString &name);

    // Folders as the dialog lists them: below the data root they begin with '\' ("\Textures\A"),
    // other folders are absolute paths.
    const QStringList &TextureFolders() const { return FTextureFolders; }
    // Folders the user added besides the texture folder tree; scanned after it.
    const QStringList &ExtraFolders() const { return FExtraFolders; }
    void SetExtraFolders(const QStringList &folders)
    {
        FExtraFolders = folders;
        FLookups.clear();
    }
    // Keeps a folder chosen by the user (absolute path); returns the form stored in the lists.
    QString AddFolder(const QString &absolutePath);
    void RemoveFolder(int index);

    static QString LowerLatin(const QString &name);
    // "\Textures" of the data root, as an absolute path.
    static QString TextureFolder();
    // The stored form of an absolute folder, and back.
    static QString RelativeFolder(const QString &absolutePath);
    static QString AbsoluteFolder(const QString &folder);

private:
    bool ScanFolder(const QString &folder, QStringList &failed, const TFolderFailure &onFailure);

    QMap<QString, QString> FTextureIndex;
    mutable QHash<QString, QString> FLookups;   // name as asked -> answer; cleared on every change
    QStringList FTextureFolders;
    QStringList FExtraFolders;
};

// The process-wide index that every subsystem asks for a texture's file.
TTextureIndex &TextureIndex();
