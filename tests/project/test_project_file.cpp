/*
 * Checks how a project is written and read as a run of tagged chunks, each passed to the owner
 * registered for its tag. Most tests lay out an image by hand, register owners that record what
 * they were given, load the image and compare the result code, the messages and the lists of lost
 * or kept parts. Owners must be registered before loading or saving, and they must outlive the
 * project's use of them. Others save to a temporary folder to check the backup and failed saves,
 * or pass camera and option payloads directly through memory cursors.
 */
#include "framework/Settings.h"
#include "project/ProjectFile.h"
#include "project/ProjectPayloads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Project;
using InfoFurniture::TMemoryCursor;

namespace {
// A chunk is an eight-character tag, a four-byte payload length and the payload. Taking the tag as
// an array of nine makes the compiler refuse a literal that is not eight characters and its
// terminator.
QByteArray Chunk(const char (&tag)[9], const QByteArray &payload)
{
    QByteArray out(tag, 8);
    const uint32_t n = static_cast<uint32_t>(payload.size());
    out.append(reinterpret_cast<const char *>(&n), 4);
    return out + payload;
}

// An owner that stores its payload as bytes and records what it saw.
struct TBytesOwner {
    explicit TBytesOwner(QByteArray data = {}) : Data(std::move(data)) {}
    QByteArray Data;
    QByteArray ReadBack;
    // Stays at -1 until the reader is called.
    int16_t Version = -1;
    bool Fail = false;
    std::vector<std::string> *Order = nullptr;
    std::string Name;
    // The functions hold `this`, so the owner must stay where it is for as long as the project may
    // call them. In return, a later change to Data or Fail takes effect at the next save or load
    // without registering again.
    TPayloadOwner Make()
    {
        return {[this](TMemoryCursor &c) { c.Put(Data.constData(), Data.size()); },
                [this](TMemoryCursor &c, uint32_t length, int16_t version) {
                    // The call and the version are noted before a requested failure, so a failing
                    // owner still shows that it was asked. ReadBack changes only on success.
                    if (Order) Order->push_back(Name);
                    Version = version;
                    if (Fail) throw NkDamagedData(QStringLiteral("bad"));
                    // The bytes are copied out of the cursor, then skipped: reading Pos does not
                    // move the cursor, so the payload has to be consumed separately.
                    ReadBack = QByteArray(reinterpret_cast<const char *>(c.Pos()), length);
                    c.Skip(length);
                }};
    }
};

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
}

TEST(ProjectFile, EmptyProjectImage)
{
    TProjectFile project;
    // Even without owners there is a version chunk holding 6 and a preview chunk of length 0. The
    // closing FILEEND. is a bare tag with no length after it.
    const QByteArray expected = QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) +
                                Chunk("PREVIEW.", QByteArray()) + QByteArray("FILEEND.");
    EXPECT_EQ(project.WriteImage(), expected);
}

TEST(ProjectFile, OwnersInTableOrderAndRoundTrip)
{
    TProjectFile project;
    TBytesOwner objects(QByteArray("objects")), walls(QByteArray("walls"));
    // Registered in another order than the file's, with the walls first and the settings last. The
    // positions checked below must therefore come from the project's own table of tags.
    project.SetOwner(TAG_WALLDSC, walls.Make());
    project.SetOwner(TAG_OBJECTS, objects.Make());
    project.SetOwner(TAG_SETTING, {[](TMemoryCursor &c) { Settings::MemorySettings(&c, 1, 0); },
                                   [](TMemoryCursor &c, uint32_t, int16_t) { Settings::MemorySettings(&c, 2, 0); }});
    const QByteArray image = project.WriteImage();
    EXPECT_LT(image.indexOf("SETTING."), image.indexOf("OBJECTS."));
    EXPECT_LT(image.indexOf("OBJECTS."), image.indexOf("WALLDSC."));

    // The image was made before this change, so the flag can become true again only if the
    // settings chunk is really read. Settings are shared by the whole process, not held by the
    // project.
    Settings::GetSettings()->GlobalLight = false;
    ASSERT_EQ(project.LoadImage(image), TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(objects.ReadBack, "objects");
    // The version comes from the VERSIONF chunk and is passed to each owner, so an owner can tell
    // old layouts apart.
    EXPECT_EQ(objects.Version, 6);
    EXPECT_TRUE(Settings::GetSettings()->GlobalLight);
    EXPECT_EQ(project.WriteImage(), image); // written and read back gives the same bytes
}

TEST(ProjectFile, OldFilesAndForeignTags)
{
    // Version 5 (no VERSIONF), an old CAMERAS chunk, an unknown tag, and a part without an owner.
    const QByteArray file = QByteArray("Nk2.") + Chunk("CAMERAS.", "old") + Chunk("XXXXXXXX", "?") +
                            Chunk("OBJECTS.", "o") + Chunk("DRAFTS .", "drafts of a later build") +
                            Chunk("SCETCHR.", "s") + QByteArray("FILEEND.") + QByteArray("trailing");
    TProjectFile project;
    TBytesOwner objects;
    project.SetOwner(TAG_OBJECTS, objects.Make());
    // Starts as true so that the false expected below proves the callback ran.
    bool sawInfoTree = true;
    project.OnBeforeRead = [&](bool infoTree, bool) { sawInfoTree = infoTree; };
    // The unknown tag and the bytes after FILEEND. do not spoil the result: the load still counts
    // as complete. With no VERSIONF chunk, the owner is told version 5.
    ASSERT_EQ(project.LoadImage(file), TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(objects.Version, 5);
    EXPECT_FALSE(sawInfoTree);
    // The drafts this build cannot read yet are written again; old and unknown tags are not.
    const QByteArray again = project.WriteImage();
    EXPECT_TRUE(again.contains("drafts of a later build"));
    EXPECT_FALSE(again.contains("CAMERAS."));
    EXPECT_FALSE(again.contains("XXXXXXXX"));
    EXPECT_FALSE(again.contains("SCETCHR."));
}

TEST(ProjectFile, CamerasApplyAfterOptionsOrAtTheEnd)
{
    // The cameras' chunk comes first in both files, yet its owner must wait: until the options
    // have been read if there are any, otherwise until all other chunks are done. Handing it over
    // in file order would log "cameras" first.
    for (bool withOptions : {true, false}) {
        std::vector<std::string> order;
        TBytesOwner cameras, options, walls;
        cameras.Order = options.Order = walls.Order = &order;
        cameras.Name = "cameras";
        options.Name = "options";
        walls.Name = "walls";
        TProjectFile project;
        project.SetOwner(TAG_GLOCAME, cameras.Make());
        project.SetOwner(TAG_PROJOPT, options.Make());
        project.SetOwner(TAG_WALLDSC, walls.Make());
        QByteArray file = QByteArray("Nk2.") + Chunk("GLOCAME.", "c");
        if (withOptions) file += Chunk("PROJOPT.", "p");
        file += Chunk("WALLDSC.", "w") + QByteArray("FILEEND.");
        project.LoadImage(file);
        const std::vector<std::string> expected =
            withOptions ? std::vector<std::string>{"options", "cameras", "walls"} : std::vector<std::string>{"walls", "cameras"};
        EXPECT_EQ(order, expected);
    }
}

TEST(ProjectFile, FailingChunks)
{
    // Messages gather over the whole test and are not cleared between loads, which is why the
    // expected count goes from 1 to 2.
    std::vector<QString> messages;
    TProjectFile project;
    project.OnMessage = [&](const QString &m) { messages.push_back(m); };
    TBytesOwner objects, walls, lamps;
    walls.Fail = true;
    project.SetOwner(TAG_OBJECTS, objects.Make());
    project.SetOwner(TAG_WALLDSC, walls.Make());
    project.SetOwner(TAG_LGHTSRC, lamps.Make());
    const QByteArray good = QByteArray("Nk2.") + Chunk("OBJECTS.", "o") + Chunk("WALLDSC.", "w") +
                            Chunk("LGHTSRC.", "l") + QByteArray("FILEEND.");
    // Another chunk failing: reported once, by name, and the read goes on.
    EXPECT_EQ(project.LoadImage(good), TProjectFile::TLoadResult::Recovered);
    // The lamps' chunk stands after the failing walls. Having been read, it shows that one owner's
    // exception does not end the load.
    EXPECT_EQ(lamps.ReadBack, "l");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка чтения модуля файла!")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("стены и комнаты")));
    EXPECT_FALSE(messages[0].contains(QStringLiteral("светильники")));
    // Damaged objects: their reader is asked again for the objects before the damage, and the
    // later parts are read by their owners (which take only what refers to objects read).
    objects.Fail = true;
    walls.Fail = false;
    // Emptied so that the value from the first load cannot pass for a result of the second.
    lamps.ReadBack.clear();
    int objectReads = 0;
    TPayloadOwner counted = objects.Make();
    // The original reader is copied before the field is replaced. Calling counted.Read from inside
    // the new function would call that function itself without end.
    const auto read = counted.Read;
    bool keptWhole = false;
    counted.Read = [&](TMemoryCursor &c, uint32_t length, int16_t version) {
        ++objectReads;
        // Overwritten at each call, so it ends up with what the second call saw: the flag that
        // tells a reader to keep what it can is set by then.
        keptWhole = project.ReadingDamaged();
        read(c, length, version);
    };
    project.SetOwner(TAG_OBJECTS, counted);
    EXPECT_EQ(project.LoadImage(good), TProjectFile::TLoadResult::DamagedObjects);
    EXPECT_EQ(objectReads, 2);
    EXPECT_TRUE(keptWhole);
    EXPECT_EQ(lamps.ReadBack, "l");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages.back().startsWith(QStringLiteral("Проект содержит поврежденные объекты!")));
    // The list belongs to the latest load: the walls lost in the first one are gone from it, since
    // they were read this time.
    EXPECT_EQ(project.LostParts(), (std::vector<TChunkTag>{TAG_OBJECTS}));
    // Parts kept unread that name objects go with the lost ones; the others stay.
    const QByteArray kept = QByteArray("Nk2.") + Chunk("OBJECTS.", "o") + Chunk("AMBIENT.", "a") + Chunk("PRIINFO.", "p") +
                            QByteArray("FILEEND.");
    // Neither AMBIENT nor PRIINFO has an owner here, so both would normally be kept for the next
    // save. PRIINFO is dropped and listed as lost along with the damaged objects; AMBIENT stays.
    EXPECT_EQ(project.LoadImage(kept), TProjectFile::TLoadResult::DamagedObjects);
    EXPECT_EQ(project.LostParts(), (std::vector<TChunkTag>{TAG_OBJECTS, TAG_PRIINFO}));
    EXPECT_EQ(project.KeptPayloads().count(TAG_AMBIENT), 1u);
    EXPECT_EQ(project.KeptPayloads().count(TAG_PRIINFO), 0u);
}

TEST(ProjectFile, NotAProjectReadsNothingAndSaysNothing)
{
    TBytesOwner objects;
    TProjectFile project;
    std::vector<QString> messages;
    project.OnMessage = [&](const QString &m) { messages.push_back(m); };
    project.SetOwner(TAG_OBJECTS, objects.Make());
    // Another format's start, nothing at all, the opening mark alone, the mark with five of a
    // tag's eight characters, and the mark in the wrong case. The result differs from a damaged
    // project, as the caller gets no message.
    for (const QByteArray &file : {QByteArray("PK\x03\x04"), QByteArray(), QByteArray("Nk2."), QByteArray("Nk2.OBJEC"),
                                   QByteArray("nk2.") + Chunk("OBJECTS.", "o")}) {
        EXPECT_EQ(project.LoadImage(file), TProjectFile::TLoadResult::NotAProject) << file.toHex().constData();
    }
    EXPECT_TRUE(objects.ReadBack.isEmpty());
    EXPECT_TRUE(messages.empty());
}

// A damaged container opens every whole chunk before the damage and names what was lost.
TEST(ProjectFile, DamagedContainerKeepsTheWholeChunksBeforeTheDamage)
{
    // The offsets that follow from this layout: the order's payload is at 16 to 20, the objects'
    // chunk starts at 21, the walls' at 40 and the end tag at 57, in 65 bytes altogether.
    const QByteArray good = QByteArray("Nk2.") + Chunk("SALONIN.", "order") + Chunk("OBJECTS.", "objects") +
                            Chunk("WALLDSC.", "walls") + QByteArray("FILEEND.");
    const int objectsAt = good.indexOf("OBJECTS."), wallsAt = good.indexOf("WALLDSC.");
    QByteArray claimsTooMuch = good;
    // The low byte of the length changes from 5 to 100. The payload starts at 52, so it would have
    // to reach 152 in a file of 65 bytes.
    claimsTooMuch[wallsAt + 8] = 100; // the walls' length runs past the end
    // `order` and `objects` say whether that part must be read; `lost` lists names that must be
    // reported, though further ones may be.
    struct {
        const char *name;
        QByteArray file;
        bool order, objects;
        QStringList lost;
    } const cases[] = {
        {"cut inside the objects' tag", good.left(objectsAt + 3), true, false, {"объекты", "стены и комнаты"}},
        {"cut inside the walls' length", good.left(wallsAt + 10), true, true, {"стены и комнаты"}},
        {"walls claim more than the file", claimsTooMuch, true, true, {"стены и комнаты"}},
        {"cut inside the order", good.left(20), false, false, {"сведения о заказе", "объекты", "стены и комнаты"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBytesOwner order, objects, walls;
        TProjectFile project;
        std::vector<QString> messages;
        project.OnMessage = [&](const QString &m) { messages.push_back(m); };
        project.SetOwner(TAG_SALONIN, order.Make());
        project.SetOwner(TAG_OBJECTS, objects.Make());
        project.SetOwner(TAG_WALLDSC, walls.Make());
        // None of these cuts falls inside the objects' payload, so the result is Recovered. The
        // case further down, where it does, gives DamagedObjects.
        EXPECT_EQ(project.LoadImage(c.file), TProjectFile::TLoadResult::Recovered);
        EXPECT_EQ(order.ReadBack, c.order ? QByteArray("order") : QByteArray());
        EXPECT_EQ(objects.ReadBack, c.objects ? QByteArray("objects") : QByteArray());
        EXPECT_TRUE(walls.ReadBack.isEmpty());
        QStringList lost;
        for (const TChunkTag &tag : project.LostParts()) lost << PartName(tag);
        // Every part written after the damage is named too.
        for (const QString &name : c.lost) EXPECT_TRUE(lost.contains(name)) << name.toStdString();
        // A part that was read must not be reported as lost as well. In the case where the order
        // itself is cut, its name is allowed.
        EXPECT_FALSE(lost.contains(QStringLiteral("сведения о заказе")) && c.order);
        // However many parts are lost, they share a single message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка открытия файла!"))) << messages[0].toStdString();
        for (const QString &name : c.lost) EXPECT_TRUE(messages[0].contains(name)) << name.toStdString();
    }
    // Cut inside the objects' payload: their reader gets what is left, told that it is damaged
    // (it keeps the objects read whole), and everything from the objects on is named as lost.
    {
        TBytesOwner order, objects, walls;
        TProjectFile cut;
        std::vector<QString> messages;
        cut.OnMessage = [&](const QString &m) { messages.push_back(m); };
        bool toldDamaged = false;
        cut.SetOwner(TAG_SALONIN, order.Make());
        TPayloadOwner reader = objects.Make();
        const auto read = reader.Read;
        reader.Read = [&](TMemoryCursor &c, uint32_t length, int16_t version) {
            toldDamaged = cut.ReadingDamaged();
            read(c, length, version);
        };
        cut.SetOwner(TAG_OBJECTS, reader);
        cut.SetOwner(TAG_WALLDSC, walls.Make());
        // The cut leaves the objects' tag, the length and two of seven payload bytes. The reader
        // is given the length that is really there, 2, and not the 7 stored in the file, so it
        // copies "ob" without running past the end.
        EXPECT_EQ(cut.LoadImage(good.left(objectsAt + 14)), TProjectFile::TLoadResult::DamagedObjects);
        EXPECT_EQ(order.ReadBack, QByteArray("order"));
        EXPECT_EQ(objects.ReadBack, QByteArray("ob"));
        EXPECT_TRUE(toldDamaged);
        // The flag holds only while the damaged part is being read. Left set, it would make a
        // later reader take whole data for damaged.
        EXPECT_FALSE(cut.ReadingDamaged());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Проект содержит поврежденные объекты!"))) << messages[0].toStdString();
        for (const char *name : {"объекты", "стены и комнаты"})
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(name))) << name;
    }
    // A whole file that just ends after a chunk is an older writer's, not damage.
    TProjectFile project;
    TBytesOwner objects;
    project.SetOwner(TAG_OBJECTS, objects.Make());
    // These 40 bytes end exactly between two chunks. No chunk is broken, so the absent end tag
    // alone is no error, and the walls, never begun, are not listed as lost.
    EXPECT_EQ(project.LoadImage(good.left(wallsAt)), TProjectFile::TLoadResult::Loaded);
    EXPECT_TRUE(project.LostParts().empty());
}

TEST(ProjectFile, SaveKeepsBackupAndNeverLeavesHalfFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/room.3di");
    TProjectFile project;
    TBytesOwner objects(QByteArray("first"));
    project.SetOwner(TAG_OBJECTS, objects.Make());
    ASSERT_TRUE(project.Save(path));
    const QByteArray first = ReadFile(path);
    // The owner is not registered again: its writer reads Data at each save, so the second file
    // holds the new bytes while the first moves to the backup.
    objects.Data = "second";
    ASSERT_TRUE(project.Save(path));
    EXPECT_EQ(ReadFile(path + QStringLiteral(".bak")), first);
    const QByteArray second = ReadFile(path);
    EXPECT_TRUE(second.contains("second"));

    // An owner failing half-way: the previous file stays as it was and no temporary is left.
    std::vector<QString> messages;
    project.OnMessage = [&](const QString &m) { messages.push_back(m); };
    // This writer throws when its turn comes. The walls follow the objects in the file's order, so
    // part of the image has already been made by then.
    project.SetOwner(TAG_WALLDSC, {[](TMemoryCursor &) { throw NkError(QStringLiteral("disk")); }, {}});
    EXPECT_FALSE(project.Save(path));
    EXPECT_EQ(ReadFile(path), second);
    EXPECT_EQ(messages.back(), QStringLiteral("Ошибка сохранения файла!\ndisk"));
    // Hidden files are counted too, so a leftover temporary with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // room.3di and room.3di.bak

    // A folder that does not exist.
    EXPECT_FALSE(project.Save(dir.path() + QStringLiteral("/missing/room.3di")));
}

// Payloads are written straight into the file image and their lengths filled in after: a
// payload larger than the image has grown so far, and a smaller save after a larger one, give
// exactly the chunks the payloads make.
TEST(ProjectFile, SavedChunksHoldTheirPayloadsWhateverTheirSize)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/room.3di");
    TProjectFile project;
    // Five times 2 to the power 20 is 5242880 bytes. They start uninitialized because the loop
    // below sets each one.
    QByteArray big(5 << 20, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes and hide a block written at the wrong place. The
    // second term shifts the pattern: byte 0 is 0, while byte 256 is 1793, which wraps to 1.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    TBytesOwner objects(big), walls(QByteArray("walls"));
    project.SetOwner(TAG_OBJECTS, objects.Make());
    project.SetOwner(TAG_WALLDSC, walls.Make());
    // A function and not a value, so each call builds the image from what the owners hold at that
    // moment.
    const auto expected = [&] {
        return QByteArray("Nk2.") + Chunk("VERSIONF", QByteArray("\x06\x00", 2)) + Chunk("PREVIEW.", QByteArray()) +
               Chunk("OBJECTS.", objects.Data) + Chunk("WALLDSC.", walls.Data) + QByteArray("FILEEND.");
    };
    ASSERT_TRUE(project.Save(path));
    EXPECT_EQ(ReadFile(path), expected());
    objects.Data = QByteArray("small");
    // An owner with nothing to write still gets its chunk, with length 0; it is not left out of
    // the file.
    walls.Data.clear();
    ASSERT_TRUE(project.Save(path));
    // The file must be exactly the small image, with no bytes left at its end from the
    // five-megabyte save before it.
    EXPECT_EQ(ReadFile(path), expected());
    EXPECT_EQ(project.WriteImage(), expected());
}

TEST(ProjectPayloads, CamerasAndOptions)
{
    TViewCameras cams;
    cams.Views[2].Eye[0] = 3.5f;
    cams.Views[3].Kind = 1;
    // Filled with 0x55 so that a byte Write skips stays visible. The zeros expected in the last 20
    // bytes must therefore have been written, not just left over.
    QByteArray data(TViewCameras::Size(), 0x55);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    cams.Write(w);
    EXPECT_TRUE(w.AtEnd());
    EXPECT_EQ(data.right(20), QByteArray(20, 0));
    TViewCameras back;
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    back.Read(r);
    EXPECT_EQ(r.Offset(), 176u);
    EXPECT_EQ(back.Views[2].Eye[0], 3.5f);
    EXPECT_EQ(back.Views[3].Kind, 1);

    TProjectOptions opt;
    opt.Layout = 7;
    // The third caption has 24 characters and comes back as its first 15, "A very long cap": a
    // longer caption is shortened, not refused. The last one is empty.
    opt.Captions = {QStringLiteral("Сверху"), QStringLiteral("Front"), QStringLiteral("A very long caption text"), QString()};
    opt.RenderModes = {1, 2, 3, 4};
    opt.RoomSize = {5000, 2800, 4000};
    QByteArray image(TProjectOptions::Size(), 0x55);
    TMemoryCursor ow = TMemoryCursor::ForWrite(image);
    opt.Write(ow);
    // The layout number takes the first four bytes, so the captions begin at offset 4. "Сверху" is
    // stored as one windows-1251 byte per letter and ends with a zero.
    EXPECT_EQ(image.mid(4, 7), QByteArray("\xD1\xE2\xE5\xF0\xF5\xF3\x00", 7));
    struct Case { uint32_t length; bool modes; bool room; };
    // One image read at three lengths stands for older and newer payloads. At 132 bytes it ends
    // after the basic part, 16 more bring the four render modes and 12 more the three room sizes,
    // at four bytes each.
    for (const Case c : {Case{132, false, false}, Case{148, true, false}, Case{160, true, true}}) {
        TProjectOptions in;
        TMemoryCursor rc = TMemoryCursor::ForRead(image.constData(), c.length);
        // The length decides which optional parts are read, and the Has flags record it. Code
        // using the modes or the room size has to look at its flag first.
        in.Read(rc, c.length);
        EXPECT_EQ(in.Layout, 7);
        EXPECT_EQ(in.Captions[0], QStringLiteral("Сверху"));
        EXPECT_EQ(in.Captions[2], QStringLiteral("A very long cap"));
        EXPECT_EQ(in.HasRenderModes, c.modes);
        EXPECT_EQ(in.HasRoomSize, c.room);
        if (c.room) {
            EXPECT_EQ(in.RoomSize[1], 2800);
        }
    }
    EXPECT_TRUE(TProjectOptions::IsRussianCaption(QStringLiteral("Сверху")));
    EXPECT_FALSE(TProjectOptions::IsRussianCaption(QStringLiteral("Top")));
    TProjectOptions shortOne;
    // 100 bytes is less than the shortest valid payload of 132, so Read throws instead of filling
    // only some of the captions.
    TMemoryCursor sc = TMemoryCursor::ForRead(image.constData(), 100);
    EXPECT_THROW(shortOne.Read(sc, 100), NkDamagedData);
}
