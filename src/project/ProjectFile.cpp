#include "project/ProjectFile.h"

#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcProject, "nk3d.project")

namespace Project {

using InfoFurniture::TCursorLimit;
using InfoFurniture::TMemoryCursor;

namespace {
const QByteArray kMagic("Nk2.", 4);
}

const std::vector<TChunkTag> &WrittenTags()
{
    static const std::vector<TChunkTag> tags = {
        TAG_VERSIONF, TAG_PREVIEW, TAG_SALONIN, TAG_SETTING, TAG_REGIMS,  TAG_OBJECTS,
        TAG_WALLDSC,  TAG_LGHTSRC, TAG_GLOCAME, TAG_AMBIENT, TAG_MATERLS, TAG_VISIBLE,
        TAG_PROJOPT,  TAG_INFTREE, TAG_LOCDRFT, TAG_PRIINFO, TAG_DRAFTS,
    };
    return tags;
}

QString TagText(const TChunkTag &tag) { return QString::fromLatin1(tag.data(), 8); }

bool HasMagic(const QByteArray &file) { return file.startsWith(kMagic); }

namespace {
// The chunks with payloads that view the bytes of `file`: valid while it lives unchanged.
// Opening reads every part in place; what outlives the file is copied.
std::vector<TChunk> SplitChunksInPlace(const QByteArray &file, bool *endSeen)
{
    if (!HasMagic(file)) throw NkDamagedData(QStringLiteral("Неверный формат файла !"));
    std::vector<TChunk> chunks;
    TMemoryCursor cursor = TMemoryCursor::ForRead(file);
    cursor.Skip(4);
    if (endSeen) *endSeen = false;
    while (!cursor.AtEnd()) {
        TChunk chunk;
        if (cursor.Remaining() < 8)
            throw NkDamagedData(QStringLiteral("Неверный формат файла !"));
        cursor.Get(chunk.Tag.data(), 8);
        if (chunk.Tag == TAG_FILEEND) {
            if (endSeen) *endSeen = true;
            break;
        }
        if (cursor.Remaining() < 4) throw NkDamagedData(QStringLiteral("Неверный формат файла !"));
        const uint32_t length = cursor.Take<uint32_t>();
        if (length > cursor.Remaining()) {
            qCWarning(lcProject) << "chunk" << TagText(chunk.Tag) << "claims" << length << "bytes, only"
                                 << cursor.Remaining() << "remain";
            throw NkDamagedData(QStringLiteral("Неверный формат файла !"));
        }
        chunk.Payload = QByteArray::fromRawData(reinterpret_cast<const char *>(cursor.Pos()), static_cast<qsizetype>(length));
        cursor.Skip(length);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

QByteArray Copy(const QByteArray &view) { return QByteArray(view.constData(), view.size()); }
}

std::vector<TChunk> SplitChunks(const QByteArray &file, bool *endSeen)
{
    std::vector<TChunk> chunks = SplitChunksInPlace(file, endSeen);
    for (TChunk &chunk : chunks) chunk.Payload = Copy(chunk.Payload);
    return chunks;
}

void TProjectFile::Report(const QString &text)
{
    qCWarning(lcProject) << text;
    if (OnMessage) OnMessage(text);
}

QByteArray TProjectFile::WriteImage()
{
    QByteArray out = kMagic;
    auto append = [&](const TChunkTag &tag, const QByteArray &payload) {
        out.append(tag.data(), 8);
        const uint32_t length = static_cast<uint32_t>(payload.size());
        out.append(reinterpret_cast<const char *>(&length), 4);
        out.append(payload);
    };
    for (const TChunkTag &tag : WrittenTags()) {
        if (tag == TAG_VERSIONF) {
            const int16_t version = PROJECT_FORMAT_VERSION;
            append(tag, QByteArray(reinterpret_cast<const char *>(&version), 2));
            continue;
        }
        const auto owner = FOwners.find(tag);
        if (owner != FOwners.end()) {
            const uint32_t size = owner->second.Size();
            QByteArray payload(static_cast<qsizetype>(size), Qt::Uninitialized);
            TMemoryCursor cursor = TMemoryCursor::ForWrite(payload);
            owner->second.Write(cursor);
            NK_CHECK_TEXT(cursor.AtEnd(), "Written == Size");
            append(tag, payload);
        } else if (const auto kept = FKept.find(tag); kept != FKept.end()) {
            append(tag, kept->second);
        } else if (tag == TAG_PREVIEW) {
            append(tag, QByteArray()); // no picture: an empty preview, never a failed save
        }
    }
    out.append(TAG_FILEEND.data(), 8);
    return out;
}

bool TProjectFile::Save(const QString &fileName)
{
    const QFileInfo target(fileName);
    const QString bak = fileName + QStringLiteral(".bak");
    QString temporary;
    try {
        const QByteArray image = WriteImage();
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(true);
        if (!file.open()) throw NkError(QStringLiteral("cannot create ") + file.fileName());
        if (file.write(image) != image.size() || !file.flush() || ::fsync(file.handle()) != 0)
            throw NkError(QStringLiteral("cannot write ") + file.fileName());
        file.close();
        temporary = file.fileName();

        // The previous version becomes the ".bak"; the new file takes its name.
        if (QFile::exists(fileName)) {
            if (QFile::exists(bak) && !QFile::remove(bak)) throw NkError(QStringLiteral("cannot replace ") + bak);
            if (!QFile::rename(fileName, bak)) throw NkError(QStringLiteral("cannot keep ") + bak);
        }
        if (!QFile::rename(temporary, fileName)) {
            if (QFile::exists(bak) && !QFile::exists(fileName)) QFile::rename(bak, fileName);
            throw NkError(QStringLiteral("cannot rename to ") + fileName);
        }
        file.setAutoRemove(false);
        QFile(fileName).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcProject) << "save failed:" << e.what();
        if (OnMessage) OnMessage(TranslateText(QStringLiteral("Ошибка сохранения файла!")));
        return false;
    }
}

TProjectFile::TLoadResult TProjectFile::Load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(TranslateText(QStringLiteral("Ошибка открытия файла!")));
        return TLoadResult::Failed;
    }
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Report(TranslateText(QStringLiteral("Ошибка открытия файла!")));
        return TLoadResult::Failed;
    }
    return LoadImage(image);
}

bool TProjectFile::Dispatch(const TChunk &chunk)
{
    const auto owner = FOwners.find(chunk.Tag);
    if (owner == FOwners.end() || !owner->second.Read) return true;
    TMemoryCursor cursor = TMemoryCursor::ForRead(chunk.Payload);
    try {
        owner->second.Read(cursor, static_cast<uint32_t>(chunk.Payload.size()), FFormatVersion);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcProject) << "chunk" << TagText(chunk.Tag) << "failed:" << e.what();
        return false;
    }
}

TProjectFile::TLoadResult TProjectFile::LoadImage(const QByteArray &file)
{
    if (!HasMagic(file)) return TLoadResult::NotAProject;
    std::vector<TChunk> chunks;
    try {
        chunks = SplitChunksInPlace(file, nullptr);
    } catch (const NkError &e) {
        Report(TranslateText(e.Message()));
        return TLoadResult::Failed;
    }

    FKept.clear();
    FHadInfoTree = FHadRegime = false;
    for (const TChunk &c : chunks) {
        FHadInfoTree |= c.Tag == TAG_INFTREE;
        FHadRegime |= c.Tag == TAG_REGIMS;
    }
    if (OnBeforeRead) OnBeforeRead(FHadInfoTree, FHadRegime);

    FFormatVersion = PROJECT_FORMAT_VERSION_OLD;
    const TChunk *cameras = nullptr; // "GLOCAME." waits for the layout of "PROJOPT."
    const std::vector<TChunkTag> &written = WrittenTags();
    for (const TChunk &chunk : chunks) {
        if (chunk.Tag == TAG_VERSIONF) {
            if (chunk.Payload.size() < 2) {
                Report(TranslateText(QStringLiteral("Ошибка чтения модуля файла!")));
                continue;
            }
            std::memcpy(&FFormatVersion, chunk.Payload.constData(), 2);
            continue;
        }
        const bool owned = FOwners.count(chunk.Tag) != 0;
        if (!owned) {
            // A part this build writes but cannot read yet: keep its bytes for the next save.
            if (chunk.Tag != TAG_PREVIEW && std::find(written.begin(), written.end(), chunk.Tag) != written.end())
                FKept[chunk.Tag] = Copy(chunk.Payload);
            continue;
        }
        if (chunk.Tag == TAG_GLOCAME) {
            cameras = &chunk;
            continue;
        }
        if (!Dispatch(chunk)) {
            if (chunk.Tag == TAG_OBJECTS) {
                Report(TranslateText(QStringLiteral("Проект содержит поврежденные объекты!")));
                return TLoadResult::DamagedObjects;
            }
            Report(TranslateText(QStringLiteral("Ошибка чтения модуля файла!")));
        }
        if (chunk.Tag == TAG_PROJOPT && cameras) {
            if (!Dispatch(*cameras)) Report(TranslateText(QStringLiteral("Ошибка чтения модуля файла!")));
            cameras = nullptr;
        }
    }
    if (cameras && !Dispatch(*cameras)) Report(TranslateText(QStringLiteral("Ошибка чтения модуля файла!")));
    return TLoadResult::Loaded;
}

}
