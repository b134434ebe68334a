#pragma once
// The prepared texts library "bazetext.dat": texts with explanations for dimension labels,
// sorted into folders under a hidden root. The file is its size (uint32) and the root's folder
// record: name, texts (text, explanation), subfolders, recursively.
#include "dimensions/DimStream.h"

#include <QString>
#include <vector>

namespace Dimensions {

struct TName_Text {
    QString Text, Explanation;
};

struct TFolderText {
    QString Name;
    std::vector<TName_Text> Texts;
    std::vector<TFolderText> Folders;

    // False when a folder or text of that name exists (or, for removal, does not).
    bool AddFolder(const QString &name);
    bool RemoveFolder(const QString &name);
    int FindFolder(const QString &name) const;
    void Rename(const QString &name) { Name = name; }
    bool AddText(const QString &text);
    bool RemoveText(const QString &text);
    int FindText(const QString &text) const;
    bool RenameText(const QString &from, const QString &to);
    bool SetExplanation(const QString &text, const QString &explanation);

    int32_t ImageSize() const;
    void WriteImage(TMemoryCursor &c) const;
    // Deeper nesting than a library can hold is damage.
    void ReadImage(TMemoryCursor &c, int depth = 0);
};

class TProvTextLibrary {
public:
    TProvTextLibrary();
    // A missing file leaves the empty library; a damaged one too, with Damaged set and the
    // message given back.
    bool Load(const QString &fileName, QString *message = nullptr);
    // Written whole through a safe save. A library whose file could not be read is kept on
    // disk unless it was changed since.
    bool Save(const QString &fileName) const;
    QByteArray FileImage() const;
    // "Новая папка", else "Новая папка 1" to "9"; the added name, empty when all ten exist.
    QString NewFolder();

    TFolderText Root;
    bool Damaged = false;
    bool Changed = false;
};

}
