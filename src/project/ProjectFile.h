#pragma once
// The project file (".3di"): the magic "Nk2.", then chunks of an 8-byte tag, an int32 payload
// length and the payload, closed by the tag "FILEEND." without a length. Every payload belongs
// to an owner that writes and reads it; this container knows only tags and order.
#include "framework/Serialization/MemoryImage.h"
#include "project/SafeSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Project {

using TChunkTag = std::array<char, 8>;

constexpr TChunkTag Tag(const char (&text)[9])
{
    TChunkTag t{};
    for (int i = 0; i < 8; ++i) t[i] = text[i];
    return t;
}

inline constexpr TChunkTag TAG_VERSIONF = Tag("VERSIONF");
inline constexpr TChunkTag TAG_PREVIEW = Tag("PREVIEW.");
inline constexpr TChunkTag TAG_SALONIN = Tag("SALONIN.");
inline constexpr TChunkTag TAG_SETTING = Tag("SETTING.");
inline constexpr TChunkTag TAG_REGIMS = Tag("REGIMS .");
inline constexpr TChunkTag TAG_OBJECTS = Tag("OBJECTS.");
inline constexpr TChunkTag TAG_WALLDSC = Tag("WALLDSC.");
inline constexpr TChunkTag TAG_LGHTSRC = Tag("LGHTSRC.");
inline constexpr TChunkTag TAG_GLOCAME = Tag("GLOCAME.");
inline constexpr TChunkTag TAG_AMBIENT = Tag("AMBIENT.");
inline constexpr TChunkTag TAG_MATERLS = Tag("MATERLS.");
inline constexpr TChunkTag TAG_VISIBLE = Tag("VISIBLE.");
inline constexpr TChunkTag TAG_PROJOPT = Tag("PROJOPT.");
inline constexpr TChunkTag TAG_INFTREE = Tag("INFTREE.");
inline constexpr TChunkTag TAG_LOCDRFT = Tag("LOCDRFT.");
inline constexpr TChunkTag TAG_PRIINFO = Tag("PRIINFO.");
inline constexpr TChunkTag TAG_DRAFTS = Tag("DRAFTS .");
inline constexpr TChunkTag TAG_CAMERAS = Tag("CAMERAS.");
inline constexpr TChunkTag TAG_FILEEND = Tag("FILEEND.");

// The seventeen parts of a project, in the order they are written.
const std::vector<TChunkTag> &WrittenTags();
QString TagText(const TChunkTag &tag);

constexpr int16_t PROJECT_FORMAT_VERSION = 6;
// Files without a "VERSIONF" chunk are of version 5.
constexpr int16_t PROJECT_FORMAT_VERSION_OLD = 5;

// The two operations of a payload owner. Read gets a cursor bounded by the chunk.
struct TPayloadOwner {
    std::function<void(InfoFurniture::TMemoryCursor &)> Write;
    std::function<void(InfoFurniture::TMemoryCursor &, uint32_t length, int16_t formatVersion)> Read;
};

// One chunk as it stands in a file.
struct TChunk {
    TChunkTag Tag{};
    QByteArray Payload;
};

// Splits a file image into its chunks. Throws NkDamagedData ("Ошибка открытия файла!") for a
// file that is not a project or a chunk that runs past the end; `endSeen` tells whether
// "FILEEND." closed the walk (a file that just ends is accepted, as older writers left them).
std::vector<TChunk> SplitChunks(const QByteArray &file, bool *endSeen = nullptr);
bool HasMagic(const QByteArray &file);
// The magic and at least one whole tag: anything shorter is not a project at all.
bool LooksLikeProject(const QByteArray &file);

// The whole chunks of a file up to "FILEEND.", its end, or the first bytes that are not a whole
// chunk (a cut header, a length past the end): the damage. The file must look like a project.
// The payloads view the bytes of `file` (opening reads every part in place): they are valid while
// `file` lives unchanged; copy what must outlive it.
struct TChunkWalk {
    std::vector<TChunk> Chunks;
    bool EndSeen = false;
    bool Damaged = false;
    // The tag of the damaged chunk when its eight bytes were there.
    bool DamagedTagRead = false;
    TChunkTag DamagedTag{};
    // What the file still holds of the damaged chunk (its length claimed more).
    QByteArray DamagedPayload;
};
TChunkWalk WalkChunks(const QByteArray &file);

// What of a project a chunk holds, in words for users (translated).
QString PartName(const TChunkTag &tag);

class TProjectFile {
public:
    // Messages for the user (already passed through TranslateText); the window shows them.
    std::function<void(const QString &)> OnMessage;

    void SetOwner(const TChunkTag &tag, TPayloadOwner owner) { FOwners[tag] = std::move(owner); }
    void RemoveOwner(const TChunkTag &tag) { FOwners.erase(tag); }

    // Writes the file next to `fileName` under a temporary name, flushes it to disk, keeps the
    // previous file as "<name>.bak" and renames the new one into place (TSafeFileWriter). Any
    // failure leaves the previous file and its ".bak" untouched, shows "Ошибка сохранения
    // файла!" (a folder in the way has its own message) and returns false.
    bool Save(const QString &fileName);
    TSafeFileWriter Writer;
    // The file image alone (tests, clipboard-like uses).
    QByteArray WriteImage();

    // Loaded: read whole. NotAProject: nothing was read, nothing said (the caller says it).
    // DamagedObjects, Recovered: what could be read is in; LostParts() names the rest.
    // Failed: the file could not be read at all.
    enum class TLoadResult { Loaded, NotAProject, DamagedObjects, Recovered, Failed };
    static bool IsRecovered(TLoadResult r) { return r == TLoadResult::DamagedObjects || r == TLoadResult::Recovered; }
    // Reads a file: every whole chunk before any damage whose tag has an owner is dispatched in
    // file order; "GLOCAME." is applied after "PROJOPT." (or at the end). A failing "OBJECTS."
    // is read again keeping the objects before the damage, and the read goes on: the owners of
    // the later parts take what refers to the objects read, the kept parts that name objects
    // are lost. Any other failing chunk is lost and the read goes on. One message at the end
    // names every part that was lost. Chunks of parts this program writes but has no owner for
    // yet are kept and written again by the next save, so nothing is lost.
    TLoadResult Load(const QString &fileName);
    TLoadResult LoadImage(const QByteArray &file);

    // What the last load noted in its first pass.
    bool HadInfoTree() const { return FHadInfoTree; }
    // True while a reader is handed the cut remains of a damaged chunk: it keeps what it read
    // whole and raises the damage after it.
    bool ReadingDamaged() const { return FReadingDamaged; }
    bool HadRegime() const { return FHadRegime; }
    int16_t FormatVersion() const { return FFormatVersion; }
    // Called between the first pass and the dispatch, with what the first pass saw.
    std::function<void(bool hadInfoTree, bool hadRegime)> OnBeforeRead;

    // Payloads kept from the last load for parts without an owner.
    const std::map<TChunkTag, QByteArray> &KeptPayloads() const { return FKept; }
    // The parts the last load could not read, in file order.
    const std::vector<TChunkTag> &LostParts() const { return FLost; }
    void ClearKeptPayloads() { FKept.clear(); }

private:
    void Report(const QString &text);
    // `file` is the image the chunk's payload views: readers may keep views of its bytes.
    bool Dispatch(const TChunk &chunk, const QByteArray &file);
    void WriteInto(InfoFurniture::TMemoryImage &image);
    InfoFurniture::TMemoryImage &Image();

    std::unique_ptr<InfoFurniture::TMemoryImage> FImage; // made by the first save, kept for the next

    std::map<TChunkTag, TPayloadOwner> FOwners;
    std::map<TChunkTag, QByteArray> FKept;
    std::vector<TChunkTag> FLost;
    bool FHadInfoTree = false;
    bool FReadingDamaged = false;
    bool FHadRegime = false;
    int16_t FFormatVersion = PROJECT_FORMAT_VERSION_OLD;
};

}
