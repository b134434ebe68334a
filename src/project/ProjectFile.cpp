#include "project/ProjectFile.h"

#include "framework/Translate.h"

#include <QDir>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>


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
QByteArray Copy(const QByteArray &view) { return QByteArray(view.constData(), view.size()); }

// The parts written after the objects that name objects by key (dimensions and drafts bind to
// objects, price lines belong to them).
bool RefersToObjects(const TChunkTag &tag)
{
    return tag == TAG_LGHTSRC || tag == TAG_VISIBLE || tag == TAG_INFTREE || tag == TAG_LOCDRFT ||
           tag == TAG_PRIINFO || tag == TAG_DRAFTS;
}
}

bool LooksLikeProject(const QByteArray &file) { return HasMagic(file) && file.size() >= 4 + 8; }

TChunkWalk WalkChunks(const QByteArray &file)
{
    NK_CHECK(LooksLikeProject(file));
    TChunkWalk walk;
    TMemoryCursor cursor = TMemoryCursor::ForRead(file);
    cursor.Skip(4);
    while (!cursor.AtEnd()) {
        TChunk chunk;
        if (cursor.Remaining() < 8) {
            walk.Damaged = true;
            break;
        }
        cursor.Get(chunk.Tag.data(), 8);
        if (chunk.Tag == TAG_FILEEND) {
            walk.EndSeen = true;
            break;
        }
        walk.DamagedTag = chunk.Tag;
        if (cursor.Remaining() < 4) {
            walk.Damaged = walk.DamagedTagRead = true;
            break;
        }
        const uint32_t length = cursor.Take<uint32_t>();
        if (length > cursor.Remaining()) {
            qCWarning(lcProject) << "chunk" << TagText(chunk.Tag) << "claims" << length << "bytes, only"
                                 << cursor.Remaining() << "remain";
            walk.Damaged = walk.DamagedTagRead = true;
            walk.DamagedPayload = QByteArray::fromRawData(reinterpret_cast<const char *>(cursor.Pos()), static_cast<qsizetype>(cursor.Remaining()));
            break;
        }
        chunk.Payload = QByteArray::fromRawData(reinterpret_cast<const char *>(cursor.Pos()), static_cast<qsizetype>(length));
        cursor.Skip(length);
        walk.Chunks.push_back(std::move(chunk));
    }
    if (!walk.DamagedTagRead) walk.DamagedTag = {};
    return walk;
}

std::vector<TChunk> SplitChunks(const QByteArray &file, bool *endSeen)
{
    if (!LooksLikeProject(file)) throw NkDamagedData(TranslateText(QStringLiteral("Ошибка открытия файла!")));
    TChunkWalk walk = WalkChunks(file);
    if (walk.Damaged) throw NkDamagedData(TranslateText(QStringLiteral("Ошибка открытия файла!")));
    if (endSeen) *endSeen = walk.EndSeen;
    // The walk's payloads view `file`; what is handed out must outlive it.
    for (TChunk &chunk : walk.Chunks) chunk.Payload = Copy(chunk.Payload);
    return std::move(walk.Chunks);
}

QString PartName(const TChunkTag &tag)
{
    if (tag == TAG_VERSIONF) return TranslateText(QStringLiteral("версия формата"));
    if (tag == TAG_PREVIEW) return TranslateText(QStringLiteral("картинка для просмотра"));
    if (tag == TAG_SALONIN) return TranslateText(QStringLiteral("сведения о заказе"));
    if (tag == TAG_SETTING) return TranslateText(QStringLiteral("настройки освещения"));
    if (tag == TAG_REGIMS) return TranslateText(QStringLiteral("режим работы"));
    if (tag == TAG_OBJECTS) return TranslateText(QStringLiteral("объекты"));
    if (tag == TAG_WALLDSC) return TranslateText(QStringLiteral("стены и комнаты"));
    if (tag == TAG_LGHTSRC) return TranslateText(QStringLiteral("светильники"));
    if (tag == TAG_GLOCAME) return TranslateText(QStringLiteral("камеры видов"));
    if (tag == TAG_AMBIENT) return TranslateText(QStringLiteral("фон и туман"));
    if (tag == TAG_MATERLS) return TranslateText(QStringLiteral("материалы проекта"));
    if (tag == TAG_VISIBLE) return TranslateText(QStringLiteral("видимость объектов"));
    if (tag == TAG_PROJOPT) return TranslateText(QStringLiteral("расположение и названия видов"));
    if (tag == TAG_INFTREE) return TranslateText(QStringLiteral("сведения о мебели"));
    if (tag == TAG_LOCDRFT) return TranslateText(QStringLiteral("размеры"));
    if (tag == TAG_PRIINFO) return TranslateText(QStringLiteral("цены"));
    if (tag == TAG_DRAFTS) return TranslateText(QStringLiteral("чертежи"));
    return TagText(tag).trimmed();
}

void TProjectFile::Report(const QString &text)
{
    qCWarning(lcProject) << text;
    if (OnMessage) OnMessage(text);
}

void TProjectFile::WriteInto(InfoFurniture::TMemoryImage &image)
{
    // Each payload is written straight after its tag and its length filled in afterwards: one
    // walk over the document, no payload copied.
    TMemoryCursor &out = image.Start();
    auto begin = [&](const TChunkTag &tag) {
        out.Put(tag.data(), 8);
        const uint32_t length = 0;
        out.Put(&length, 4);
        return out.Offset();
    };
    auto end = [&](std::size_t start) {
        const uint32_t length = static_cast<uint32_t>(out.Offset() - start);
        std::memcpy(out.Begin() + start - 4, &length, 4);
    };
    out.Put(kMagic.constData(), 4);
    for (const TChunkTag &tag : WrittenTags()) {
        if (tag == TAG_VERSIONF) {
            const std::size_t start = begin(tag);
            const int16_t version = PROJECT_FORMAT_VERSION;
            out.Put(&version, 2);
            end(start);
            continue;
        }
        const auto owner = FOwners.find(tag);
        if (owner != FOwners.end()) {
            const std::size_t start = begin(tag);
            owner->second.Write(out);
            end(start);
        } else if (const auto kept = FKept.find(tag); kept != FKept.end()) {
            const std::size_t start = begin(tag);
            out.Put(kept->second.constData(), static_cast<std::size_t>(kept->second.size()));
            end(start);
        } else if (tag == TAG_PREVIEW) {
            end(begin(tag)); // no picture: an empty preview, never a failed save
        }
    }
    out.Put(TAG_FILEEND.data(), 8);
}

InfoFurniture::TMemoryImage &TProjectFile::Image()
{
    // Kept from save to save: its pages are warm for the next one.
    if (!FImage) FImage = std::make_unique<InfoFurniture::TMemoryImage>();
    return *FImage;
}

QByteArray TProjectFile::WriteImage()
{
    WriteInto(Image());
    return Image().Bytes();
}

bool TProjectFile::Save(const QString &fileName)
{
    QByteArray image;
    try {
        WriteInto(Image());
        image = Image().View();
    } catch (const std::exception &e) {
        qCWarning(lcProject) << "save failed:" << e.what();
        Report(TranslateText(QStringLiteral("Ошибка сохранения файла!")) + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return false;
    }
    switch (Writer.Write(fileName, image)) {
    case TSafeFileWriter::TResult::Saved:
        return true;
    case TSafeFileWriter::TResult::TargetIsFolder:
        Report(TranslateText(QStringLiteral("Проект не сохранен: под этим именем уже есть папка.")));
        return false;
    case TSafeFileWriter::TResult::Failed:
        break;
    }
    // The user hears why: no space, no permission, a read-only file or file system.
    QString text = TranslateText(QStringLiteral("Ошибка сохранения файла!"));
    if (!Writer.Reason().isEmpty()) text += QLatin1Char('\n') + QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + Writer.Reason();
    Report(text);
    return false;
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

bool TProjectFile::Dispatch(const TChunk &chunk, const QByteArray &file)
{
    const auto owner = FOwners.find(chunk.Tag);
    if (owner == FOwners.end() || !owner->second.Read) return true;
    TMemoryCursor cursor = TMemoryCursor::ForRead(chunk.Payload);
    cursor.SetSharedImage(&file);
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
    FLost.clear();
    if (!LooksLikeProject(file)) return TLoadResult::NotAProject;
    const TChunkWalk walk = WalkChunks(file);
    const std::vector<TChunk> &chunks = walk.Chunks;

    FKept.clear();
    FHadInfoTree = FHadRegime = false;
    for (const TChunk &c : chunks) {
        FHadInfoTree |= c.Tag == TAG_INFTREE;
        FHadRegime |= c.Tag == TAG_REGIMS;
    }
    if (OnBeforeRead) OnBeforeRead(FHadInfoTree, FHadRegime);

    FFormatVersion = PROJECT_FORMAT_VERSION_OLD;
    bool objectsDamaged = false;
    const TChunk *cameras = nullptr; // "GLOCAME." waits for the layout of "PROJOPT."
    const std::vector<TChunkTag> &written = WrittenTags();
    const auto lose = [this](const TChunkTag &tag) {
        if (std::find(FLost.begin(), FLost.end(), tag) == FLost.end()) FLost.push_back(tag);
    };
    for (size_t i = 0; i < chunks.size(); ++i) {
        const TChunk &chunk = chunks[i];
        if (chunk.Tag == TAG_VERSIONF) {
            if (chunk.Payload.size() < 2) lose(chunk.Tag);
            else std::memcpy(&FFormatVersion, chunk.Payload.constData(), 2);
            continue;
        }
        const bool owned = FOwners.count(chunk.Tag) != 0;
        // After lost objects a part read by its owner takes only what refers to the objects
        // read (lamps bind to markers of the same read, the information tree and the flags to
        // the nodes there); a part kept unread could name the lost ones, and goes with them.
        if (!owned && objectsDamaged && RefersToObjects(chunk.Tag)) {
            lose(chunk.Tag);
            continue;
        }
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
        if (!Dispatch(chunk, file)) {
            lose(chunk.Tag);
            if (chunk.Tag == TAG_OBJECTS && !objectsDamaged) {
                // One damaged object: the objects before it are read again and kept, and the
                // walk goes on with the parts after them.
                objectsDamaged = true;
                FReadingDamaged = true;
                Dispatch(chunk, file);
                FReadingDamaged = false;
            }
        }
        if (chunk.Tag == TAG_PROJOPT && cameras) {
            if (!Dispatch(*cameras, file)) lose(cameras->Tag);
            cameras = nullptr;
        }
    }
    if (cameras && !Dispatch(*cameras, file)) lose(cameras->Tag);
    // Objects cut by the damage: the whole ones before it are read; the chunk and everything
    // after it count as lost.
    const bool cutInObjects = walk.DamagedTagRead && walk.DamagedTag == TAG_OBJECTS && !walk.DamagedPayload.isEmpty();
    if (cutInObjects && !objectsDamaged) {
        TChunk cut{TAG_OBJECTS, walk.DamagedPayload};
        FReadingDamaged = true;
        Dispatch(cut, file);
        FReadingDamaged = false;
        objectsDamaged = true;
        for (auto at = std::find(written.begin(), written.end(), TAG_OBJECTS); at != written.end(); ++at)
            if (*at != TAG_PREVIEW) lose(*at);
    }

    if (walk.Damaged && !cutInObjects) {
        // The parts a whole file would still have held: the damaged one and those written after
        // it, or after the last part read whole when the damaged tag is unreadable.
        size_t from = 0;
        for (const TChunk &c : chunks)
            if (const auto at = std::find(written.begin(), written.end(), c.Tag); at != written.end())
                from = std::max(from, size_t(at - written.begin()) + 1);
        // A damaged chunk whose tag is known starts the list; parts this file never had before
        // it are not named.
        if (walk.DamagedTagRead) {
            const auto at = std::find(written.begin(), written.end(), walk.DamagedTag);
            if (at != written.end()) from = size_t(at - written.begin());
        }
        for (size_t k = from; k < written.size(); ++k)
            if (written[k] != TAG_PREVIEW && written[k] != TAG_VERSIONF) lose(written[k]);
    }
    if (FLost.empty() && !walk.Damaged) return TLoadResult::Loaded;

    QString headline = objectsDamaged ? TranslateText(QStringLiteral("Проект содержит поврежденные объекты!"))
                       : walk.Damaged ? TranslateText(QStringLiteral("Ошибка открытия файла!"))
                                      : TranslateText(QStringLiteral("Ошибка чтения модуля файла!"));
    QStringList parts;
    for (const TChunkTag &tag : FLost) parts << PartName(tag);
    QString text = headline + QLatin1Char('\n');
    if (!parts.isEmpty())
        text += TranslateText(QStringLiteral("Проект открыт не полностью. Не удалось прочитать: %1.")).arg(parts.join(QStringLiteral(", ")));
    else
        text += TranslateText(QStringLiteral("Конец файла поврежден; все части проекта прочитаны."));
    Report(text);
    return objectsDamaged ? TLoadResult::DamagedObjects : TLoadResult::Recovered;
}

}
