#pragma once
// The update folder of a catalogue table: "\Update" below the data root may hold "Delete.info"
// (rows to delete) and ".<format>_row" files (one row each, sent by the maker) that are applied
// once at start-up and then removed (docs/catalogue-formats.md).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Catalogue {

class TDBATableBase;
class TAFolderBase;

class TDBUpdate {
public:
    explicit TDBUpdate(TDBATableBase *table) : FTable(table) {}

    // Columns whose local values an imported row never overwrites ("Price").
    QStringList KeptColumns;
    // The column that names a row beside its folder and name.
    QString ArticleField = QStringLiteral("Article");
    // Files that could not be applied, each with its reason. Such a file stays in the folder.
    QStringList Errors;

    // Applies "\Update" below the data root. A missing folder or file changes nothing.
    void ApplyUpdateFolder();
    // The same on any folder.
    void ApplyFolder(const QString &folder);
    // Deletes the rows that the lines "article&folder key" name ("#" starts a comment) and
    // saves the table; answers how many rows went.
    int ApplyDeleteList(const QString &text);
    // Imports the one row that a "_row" image holds and saves the table; answers the row.
    // A damaged image or one of another format is refused and changes nothing.
    TAFolderBase *ImportRowImage(const QByteArray &image);

    // The "_row" image of one row of the table (written by the catalogue's maker).
    QByteArray RowImage(TAFolderBase *row);
    // Writes it whole or not at all.
    void WriteRowFile(TAFolderBase *row, const QString &fileName);
    // The extension of the table's row files: "." + format name + "_row", lower case.
    QString RowFileExtension() const;

private:
    QString ArticleOf(TAFolderBase *row) const;
    TDBATableBase *FTable;
};

}
