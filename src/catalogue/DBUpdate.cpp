/*
 * Applies a maker's update files to one catalogue table and writes the row files such an update is
 * made of. ApplyFolder runs the delete list first and then the row files in name order; a file is
 * removed once it is applied, and one that raises NkError stays and is noted in Errors. A row
 * image is a header followed by the row's own block, and RowImage writes the parts in the order in
 * which ParseRowImage reads them. Imports check the header and the block's extent before the table
 * changes, and both kinds of update end by saving the table.
 */
#include "catalogue/DBUpdate.h"

#include "catalogue/TableBase.h"
#include "catalogue/TreeExchange.h"
#include "framework/Cp1251.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <unordered_set>

namespace Catalogue {

using namespace InfoFurniture;

namespace {
// ParseRowImage refuses any other number, so a change to the image layout needs a new value here.
constexpr int32_t kRowVersion = 1;

// The header of a "_row" image, read before anything changes.
struct TRowHeader {
    QString Format, Name, Article;
    int32_t Key = 0, Parent = 0;
    // Where the row's own block starts, so that the import can seek past the header it has already
    // read.
    std::size_t BlockOffset = 0;
};

// Walks the image from end to end without touching the table, so a cut or overlong file is refused
// while there is still nothing to undo.
TRowHeader ParseRowImage(const QByteArray &image)
{
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    TRowHeader h;
    // The length test comes first: an image shorter than four bytes has no magic number to take.
    if (c.Remaining() < 4 || c.Take<int32_t>() != kExchangeMagic)
        throw NkDamagedData(TranslateText("Файл не является файлом строки каталога"));
    MemoryString(&c, h.Format, MEMORY_READ);
    const int32_t version = c.Take<int32_t>();
    if (version != kRowVersion)
        throw NkDamagedData(TranslateText("Неподдерживаемая версия файла строки: ") + QString::number(version));
    h.Key = c.Take<int32_t>();
    h.Parent = c.Take<int32_t>();
    MemoryString(&c, h.Name, MEMORY_READ);
    MemoryString(&c, h.Article, MEMORY_READ);
    h.BlockOffset = c.Offset();
    SkipRowBlock(c);
    // Bytes left after the row's block mean that the image is not the single row it claims to be.
    if (!c.AtEnd()) throw NkDamagedData(TranslateText("Файл обмена повреждён"));
    return h;
}

// Text files of the maker may come in UTF-8 or in the Windows code page.
QString DecodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Storing the result in a QString is what runs the decoder; hasError knows only about bytes
    // already decoded.
    QString text = utf8(bytes);
    return utf8.hasError() ? Cp1251::ToString(bytes) : text;
}

bool ReadWhole(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (!Paths::OpenRegularFile(f, path)) return false;
    bytes = f.readAll();
    return true;
}
}

// A format name "Glue" gives ".glue_row"; ApplyFolder lowers file names before it compares them
// with this.
QString TDBUpdate::RowFileExtension() const { return QLatin1Char('.') + FTable->FormatName.toLower() + QStringLiteral("_row"); }

// Empty when the row has no record or the table has no article column. Value reads the data set's
// current record, so Find has to come first.
QString TDBUpdate::ArticleOf(TAFolderBase *row) const
{
    if (!row->Find()) return QString();
    const int field = row->FTable->FieldIndex(ArticleField);
    return field < 0 ? QString() : row->FTable->Value(field).toString();
}

// Matches every line before the first deletion, because the index and the list hold plain row
// pointers, then saves the table once.
int TDBUpdate::ApplyDeleteList(const QString &text)
{
    // The rows by folder and article, each row's article looked up once (one look-up per line
    // and row made long lists slow).
    QHash<QPair<int32_t, QString>, std::vector<TAFolderBase *>> byArticle;
    bool indexed = false;
    // The index is built at the first usable line, so a list of comments and blanks looks up no
    // articles.
    const auto rowsOf = [&](int32_t folder, const QString &article) -> const std::vector<TAFolderBase *> & {
        if (!indexed) {
            indexed = true;
            for (unsigned i = 0; i < FTable->Count(); ++i) {
                TAFolderBase *r = FTable->AtBase(static_cast<int>(i));
                byArticle[{r->ParentIndex, ArticleOf(r)}].push_back(r);
            }
        }
        // The lambda answers a reference, so the empty result has to outlive the call.
        static const std::vector<TAFolderBase *> none;
        const auto it = byArticle.constFind({folder, article});
        return it == byArticle.cend() ? none : *it;
    };
    std::vector<TAFolderBase *> doomed;
    std::unordered_set<TAFolderBase *> taken;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // The folder key is the number after the last "&": an article may hold "&" itself.
        const qsizetype amp = line.lastIndexOf(QLatin1Char('&'));
        // The line "A&B&12" splits into article "A&B" and folder 12. A line without "&", or
        // without a whole number after the last one, is passed over.
        if (amp < 0) continue;
        bool ok = false;
        const int32_t folder = line.mid(amp + 1).trimmed().toInt(&ok);
        if (!ok) continue;
        // Every row of that folder with that article goes. The set keeps a row named by two lines
        // from being deleted twice.
        for (TAFolderBase *r : rowsOf(folder, line.left(amp)))
            if (taken.insert(r).second) doomed.push_back(r);
    }
    int deleted = 0;
    // Delete can refuse a row, so only the deletions it confirms are counted.
    for (TAFolderBase *r : doomed)
        if (FTable->Delete(r)) ++deleted;
    FTable->Save();
    return deleted;
}

// Looks for the row by key, then by folder, name and article without regard to case, and makes a
// new row when neither finds one. Answers null, with the table untouched, for an image of another
// format.
TAFolderBase *TDBUpdate::ImportRowImage(const QByteArray &image)
{
    const TRowHeader h = ParseRowImage(image);
    if (h.Format.compare(FTable->FormatName, Qt::CaseInsensitive) != 0) return nullptr;

    TAFolderBase *row = FTable->FindByKeyBase(h.Key);
    if (!row) {
        const QString name = h.Name.toUpper(), article = h.Article.toUpper();
        for (unsigned i = 0; i < FTable->Count() && !row; ++i) {
            TAFolderBase *r = FTable->AtBase(static_cast<int>(i));
            if (r->ParentIndex == h.Parent && r->GetName().toUpper() == name && ArticleOf(r).toUpper() == article) row = r;
        }
    }
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    c.Seek(h.BlockOffset);
    if (!row) {
        row = FTable->NewRowForRead(nullptr);
        try {
            row->Memory(&c, MEMORY_READ, 0);
        } catch (...) {
            row->TakeBackRead(true);
            // Clears the protection bit along with the other properties, so that the half-read row
            // can be deleted.
            row->RowProperties = 0;
            FTable->Delete(row);
            FTable->Save();
            throw;
        }
    } else {
        // The local values of the kept columns survive the maker's row.
        std::vector<std::pair<QString, QVariant>> kept;
        // Kept columns that this table lacks are left out, so the list may name columns that only
        // some tables have.
        if (row->Find())
            for (const QString &column : KeptColumns)
                if (row->FTable->FieldIndex(column) >= 0) kept.emplace_back(column, row->FTable->FieldByName(column));
        // The whole record as it was: a row image refused after its first block was posted
        // (a later block damaged) gives every value back.
        const std::vector<QVariant> before = row->RecordValues();
        try {
            row->Memory(&c, MEMORY_READ, 0);
        } catch (...) {
            row->TakeBackRead(false);
            row->RestoreRecord(before);
            FTable->Save();
            throw;
        }
        // Reading the block has overwritten the kept columns in the record; they are put back
        // there, and ReadFields brings the row in memory into line.
        if (!kept.empty() && row->Find()) {
            row->FTable->Edit();
            for (const auto &[column, value] : kept) row->FTable->SetFieldByName(column, value);
            row->FTable->Post();
            row->ReadFields();
        }
    }
    // The folder named in the image wins, also for a row that was found under another folder by
    // its key.
    row->ParentIndex = h.Parent;
    row->IsModified = true;
    row->Post();
    FTable->Save();
    return row;
}

QByteArray TDBUpdate::RowImage(TAFolderBase *row)
{
    NK_CHECK_TEXT(!FTable->FormatName.isEmpty(), "FormatName");
    QString format = FTable->FormatName, name = row->GetName(), article = ArticleOf(row);
    int32_t magic = kExchangeMagic, version = kRowVersion, key = row->Index, parent = row->ParentIndex;
    // The order of these parts is the file format and has to match ParseRowImage; the row's block
    // comes last.
    auto write = [&](TMemoryCursor *c, int mode) {
        uint32_t n = MemoryValue(c, magic, mode);
        n += MemoryString(c, format, mode);
        n += MemoryValue(c, version, mode);
        n += MemoryValue(c, key, mode);
        n += MemoryValue(c, parent, mode);
        n += MemoryString(c, name, mode);
        n += MemoryString(c, article, mode);
        n += row->Memory(c, mode, 0);
        return n;
    };
    return CountedImage(write);
}

void TDBUpdate::WriteRowFile(TAFolderBase *row, const QString &fileName)
{
    WriteWholeFile(fileName, RowImage(row));
}

// Without a program folder there is no data root to look below, and nothing is applied.
void TDBUpdate::ApplyUpdateFolder()
{
    if (Paths::ProgramFolder().isEmpty()) return;
    ApplyFolder(Paths::Join(QStringLiteral("\\Update")));
}

void TDBUpdate::ApplyFolder(const QString &folder)
{
    const QFileInfo dir(folder);
    if (!dir.isDir() || dir.isSymLink()) return;
    const QString deleteList = Paths::FindCaseInsensitive(folder, QStringLiteral("Delete.info"));
    const QFileInfo deleteInfo(deleteList);
    // The deletions come before the imports, so a row file in the same update can bring in a row
    // that the list has just removed.
    if (deleteInfo.isFile() && !deleteInfo.isSymLink()) {
        QByteArray bytes;
        try {
            if (!ReadWhole(deleteList, bytes)) throw NkError(TranslateText("Не удалось открыть файл ") + deleteList);
            ApplyDeleteList(DecodeText(bytes));
            // Removed only after the list was applied: a failure jumps to the handler, and the
            // next run finds the file again.
            QFile::remove(deleteList);
        } catch (const NkError &e) {
            Errors << deleteInfo.fileName() + QStringLiteral(": ") + e.Message();
        }
    }
    // Row files are recognised by the format name, so a table without one takes only the delete
    // list.
    if (FTable->FormatName.isEmpty()) return;
    const QString extension = RowFileExtension();
    // Folder scans never follow symbolic links.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!file.fileName().toLower().endsWith(extension)) continue;
        QByteArray bytes;
        try {
            if (!ReadWhole(file.filePath(), bytes)) throw NkError(TranslateText("Не удалось открыть файл ") + file.filePath());
            ImportRowImage(bytes); // a row of another format is skipped
            QFile::remove(file.filePath());
        } catch (const NkError &e) {
            // A damaged file is kept for the user to look at; the table is as it was.
            Errors << file.fileName() + QStringLiteral(": ") + e.Message();
        }
    }
}

}
