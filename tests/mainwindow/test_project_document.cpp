// The document's parts in the project file: byte-exact round trips and golden files, the
// version of files without "VERSIONF", the deferred cameras, the three lengths of the project
// options, damaged chunks, a failed save, skipped and kept tags, the preview and the
// visibility flags.
#include "TestPaths.h"
#include "DocumentFixture.h"
#include "framework/Error.h"
#include "mainwindow/ShopInfo.h"
#include "mainwindow/VisibilityFlags.h"
#include "regimes/ViewRegime.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

using namespace Project;
using InfoFurniture::TMemoryCursor;

namespace {
// The array reference takes exactly nine chars, so a tag that is not eight characters plus the
// terminator fails to compile. The layout is tag, 32-bit payload length, payload; the length
// counts neither itself nor the tag.
QByteArray Chunk(const char (&tag)[9], const QByteArray &payload)
{
    QByteArray out(tag, 8);
    const uint32_t n = uint32_t(payload.size());
    out.append(reinterpret_cast<const char *>(&n), 4);
    return out + payload;
}
// The end mark is the bare eight-byte tag, without the length field that Chunk puts after a tag.
QByteArray File(std::initializer_list<QByteArray> chunks, bool end = true)
{
    QByteArray out("Nk2.");
    for (const QByteArray &c : chunks) out += c;
    if (end) out += QByteArray("FILEEND.");
    return out;
}
// Copies the value's memory as it lies, so the argument's type decides how many bytes come out.
// That is why callers cast to int32_t or uint32_t instead of passing a bare literal.
template <class T> QByteArray Bytes(const T &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); }

QByteArray EmptyObjects() { return QByteArray::fromHex("01001004"); }

// Cuts one full payload to the wanted length. The 160 bytes are the layout (4), four captions of
// 32 (up to 132), four render modes (up to 148) and three room sizes (up to 160), so 132, 148 and
// 160 fall on field ends and 100 falls inside the last caption.
QByteArray Options(uint32_t length, int32_t layout = 4)
{
    TProjectOptions o;
    o.Layout = layout;
    o.Captions = {QStringLiteral("Persp"), QStringLiteral("Сверху"), QStringLiteral("Front"), QStringLiteral("Side")};
    o.RenderModes = {5, 4, 3, 1};
    o.RoomSize = {3000, 2500, 2000};
    QByteArray bytes(160, '\0');
    auto c = TMemoryCursor::ForWrite(bytes);
    o.Write(c);
    return bytes.left(length);
}
// Gives all four views the same eye, so a test can check any one of them. The 196 bytes are four
// records of 44 (ten floats and an int32) followed by 20 bytes that belong to no camera.
QByteArray Cameras(float eyeX)
{
    TViewCameras cams;
    for (auto &v : cams.Views) {
        v.Eye[0] = eyeX;
        v.Eye[2] = -5;
        v.Kind = 1;
    }
    QByteArray bytes(196, '\0');
    auto c = TMemoryCursor::ForWrite(bytes);
    cams.Write(c);
    return bytes;
}
// The information tree's payload as its reader takes it: the present byte, the block size, then
// an empty "TInfoFurnitureTree" block (framed name, block size, version 0, options, no nodes).
// The document model keeps it without a reader; the program reads it.
QByteArray OlderInfoTreeBlock()
{
    // The text is 20 characters long; the length 21 takes in the terminating zero, which is part
    // of the framed name.
    const QByteArray framed("\nTInfoFurnitureTree\n", 21);
    const QByteArray fields = Bytes(uint32_t(0)) + Bytes(uint32_t(0)); // options, node count
    // The block size covers the whole block, including its own field: 4 for the name length, 21
    // for the name, 8 for size and version, 8 for the fields, 41 in all. With the present byte and
    // the outer size the payload is 46 bytes.
    const uint32_t size = uint32_t(4 + framed.size() + 8 + fields.size());
    const QByteArray block = Bytes(int32_t(framed.size())) + framed + Bytes(size) + Bytes(uint32_t(0)) + fields;
    return QByteArray(1, '\1') + Bytes(int32_t(block.size())) + block;
}

// The golden files: what this program writes for the populated scene, and an older file.
QByteArray CurrentGolden(TDocumentScene &scene)
{
    scene.Populate();
    // The document has no owner of its own for this tag, so a write-only one is lent for this
    // image. The reader is left empty because nothing is loaded through it.
    scene.Doc->File.SetOwner(TAG_INFTREE, {[](TMemoryCursor &c) {
                                               const QByteArray b = OlderInfoTreeBlock();
                                               c.Put(b.constData(), size_t(b.size()));
                                           },
                                           {}});
    const QByteArray image = scene.Doc->File.WriteImage();
    // The scene goes back to the test without the borrowed owner.
    scene.Doc->File.RemoveOwner(TAG_INFTREE);
    return image;
}
// Built by hand because the program now writes a version record and longer options. It leaves out
// "VERSIONF", puts the cameras ahead of the options, uses the 132-byte options and includes three
// tags that a later save must drop: "CAMERAS.", "SCETCHR." and "ZZZZZZZZ".
QByteArray Version5Golden()
{
    QByteArray order;
    // Order texts are a 32-bit byte count and the bytes, with no terminating zero, unlike the
    // title texts in the drafts payload.
    const auto text = [](const char *s) {
        const QByteArray b = QByteArray(s);
        return Bytes(uint32_t(b.size())) + b;
    };
    // The date text is day first: "02.04.2003" must read back as 2 April 2003.
    order = Bytes(uint32_t(1)) + text("Old order") + text("Petrov") + text("02.04.2003");
    return File({Chunk("SALONIN.", order), Chunk("OBJECTS.", EmptyObjects()), Chunk("CAMERAS.", QByteArray(64, '\1')),
                 Chunk("GLOCAME.", Cameras(2.5f)), Chunk("SCETCHR.", QByteArray(8, '\2')),
                 Chunk("PROJOPT.", Options(132, 2)), Chunk("INFTREE.", OlderInfoTreeBlock()),
                 Chunk("ZZZZZZZZ", QByteArray(3, '\3'))});
}

// Every chunk equal byte for byte.
void ExpectSameChunks(const QByteArray &a, const QByteArray &b)
{
    // Comparing chunk by chunk lets a failure name the tag that differs. The counts are asserted
    // first because the loop indexes both lists by the same i.
    const auto ca = SplitChunks(a), cb = SplitChunks(b);
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i].Tag, cb[i].Tag);
        EXPECT_EQ(ca[i].Payload, cb[i].Payload) << TagText(ca[i].Tag).toStdString();
    }
}

// With NK3D_WRITE_FIXTURES set, the fixture is rewritten from the image before the comparison, so
// such a run only proves that the file reads back; a run without it compares with the stored
// bytes.
void CheckGolden(const char *name, const QByteArray &image)
{
    if (qEnvironmentVariableIsSet("NK3D_WRITE_FIXTURES")) {
        QDir().mkpath(TestPaths::Source("tests/mainwindow/data"));
        // The file object lives only in this block, so it is flushed and closed before ReadFixture
        // opens the same file below.
        QFile file(TestPaths::Source("tests/mainwindow/data/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    ExpectSameChunks(ReadFixture(name), image);
}
}

TEST(ProjectDocument, WrittenAndReadBackGivesTheSameBytesAndState)
{
    TDocumentScene scene;
    const QByteArray image = CurrentGolden(scene);
    CheckGolden("current.3di", image);

    TDocumentScene loaded;
    int layout = 0;
    // Both hooks share one variable, so the layout the load hands over is the one the document
    // gets when it asks for the current layout. The byte comparison at the end depends on this.
    loaded.Doc->ApplyLayout = [&](int l) { layout = l; };
    loaded.Doc->CurrentLayout = [&] { return layout; };
    // Loads the stored fixture rather than the image just built, so files already on disk are what
    // has to stay readable.
    ASSERT_EQ(loaded.Doc->LoadImage(ReadFixture("current.3di")), TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(loaded.Tree->Count(), 3);
    EXPECT_EQ(loaded.Tree->GetFirst()->GetAbout()->m_Product.name, QStringLiteral("Шкаф 3"));
    EXPECT_EQ(layout, 6);
    EXPECT_EQ(loaded.App.GetViewName(1), QStringLiteral("Спереди"));
    EXPECT_EQ(loaded.App.GetViewRenderMode(3), 3);
    EXPECT_FLOAT_EQ(loaded.Cameras[2]->m_vEye.x, 3.5f);
    EXPECT_FLOAT_EQ(loaded.Cameras[3]->m_fFOV, 1.0f);
    EXPECT_EQ(loaded.Cameras[1]->m_iProjection, 1);
    EXPECT_EQ(loaded.Doc->Order.CustomerName, QStringLiteral("Иванов И. И."));
    EXPECT_EQ(loaded.Doc->Order.DateMade, QDate(2024, 5, 20));
    EXPECT_EQ(loaded.Doc->RoomSize, (std::array<int32_t, 3>{4200, 2700, 3600}));
    auto *second = VisibilityFlags::MeshOf(loaded.App, loaded.Tree->GetFirst()->GetNext());
    // Stops here when the second node has no mesh entry, since the next lines dereference it.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->GetMesh()->CastsShadows);
    EXPECT_TRUE(second->GetMesh()->Visible);
    // Saved again, the file is the same byte for byte; the information tree block without a
    // reader is kept unchanged.
    EXPECT_EQ(loaded.Doc->File.WriteImage(), ReadFixture("current.3di"));
}

TEST(ProjectDocument, OlderFileReadsAsVersionFiveAndSkipsOldTags)
{
    const QByteArray v5 = Version5Golden();
    CheckGolden("version5.3di", v5);

    TDocumentScene scene;
    // 7 differs from each mode in Options (5, 4, 3, 1), so a mode the load did not touch can be
    // told from one it set.
    for (uint32_t i = 0; i < 4; ++i) scene.App.SetViewRenderMode(i, 7);
    int objectsVersion = 0, layout = 0;
    // The length is passed explicitly because the second byte is zero and would end a C string.
    const TPayloadOwner objects = {[](TMemoryCursor &c) { c.Put("\1\0\20\4", 4); },
                                   [&](TMemoryCursor &c, uint32_t, int16_t version) {
                                       // Only the version is noted; the rest of the payload is
                                       // skipped so that the reader leaves the cursor at the end
                                       // of its chunk.
                                       objectsVersion = version;
                                       c.Skip(c.Remaining());
                                   }};
    scene.Doc->SetOwner(TAG_OBJECTS, objects);
    scene.Doc->ApplyLayout = [&](int l) { layout = l; };
    ASSERT_EQ(scene.Doc->LoadImage(ReadFixture("version5.3di")), TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(objectsVersion, 5);
    EXPECT_EQ(layout, 2);
    EXPECT_EQ(scene.Doc->Order.OrderName, QStringLiteral("Old order"));
    EXPECT_EQ(scene.Doc->Order.OrderDate, QDate(2003, 4, 2));
    // The camera chunk stands before the options in this file, and its values are still in force
    // once the load is done.
    EXPECT_FLOAT_EQ(scene.Cameras[3]->m_vEye.x, 2.5f);
    EXPECT_EQ(scene.App.GetViewName(2), QStringLiteral("Front"));
    // A 132-byte options payload sets layout and captions only.
    EXPECT_EQ(scene.App.GetViewRenderMode(0), 7);
    // The room size keeps the values of a fresh document, because the 132-byte form ends before
    // that field.
    EXPECT_EQ(scene.Doc->RoomSize, (std::array<int32_t, 3>{5000, 2800, 4000}));

    // Saved again: version 6, the older information tree block kept byte for byte, the old and
    // unknown tags gone, the saved price lines and the drafts written (none).
    const QByteArray again = scene.Doc->File.WriteImage();
    const auto chunks = SplitChunks(again);
    std::vector<QString> tags;
    for (const TChunk &c : chunks) tags.push_back(TagText(c.Tag));
    // The order is part of the check: the save writes its chunks in this fixed sequence, and the
    // index lookups below rely on it.
    EXPECT_EQ(tags, (std::vector<QString>{"VERSIONF", "PREVIEW.", "SALONIN.", "SETTING.", "REGIMS .", "OBJECTS.",
                                          "LGHTSRC.", "GLOCAME.", "AMBIENT.", "MATERLS.", "VISIBLE.", "PROJOPT.", "INFTREE.",
                                          "PRIINFO.", "DRAFTS ."}));
    // A file without the regime chunk opens in regime 0.
    EXPECT_EQ(Regime::GetRegime(&scene.App)->GetRegime(), 0u);
    EXPECT_EQ(chunks[chunks.size() - 3].Payload, OlderInfoTreeBlock());
    EXPECT_EQ(chunks[chunks.size() - 2].Payload, QByteArray(4, '\0'));
    // No drafts: five empty title texts, the sheet's 29/21 and 0.9, no documents, no items.
    QByteArray drafts = Bytes(int32_t(0)) + Bytes(int32_t(54));
    // An empty title has length 1, since its terminating zero is counted and stored.
    for (int i = 0; i < 5; ++i) drafts += Bytes(int32_t(1)) + QByteArray(1, '\0');
    drafts += Bytes(29.0 / 21.0) + Bytes(0.9) + Bytes(int32_t(0)) + QByteArray(1, '\0');
    // Compared as hex so that a mismatch prints readably.
    EXPECT_EQ(chunks.back().Payload.toHex(), drafts.toHex());
    EXPECT_TRUE(chunks[1].Payload.isEmpty()); // no preview picture: an empty chunk

    // With "VERSIONF" the objects read as version 6.
    TDocumentScene current;
    // The same owner is used again, so its reader overwrites the 5 noted by the first load.
    current.Doc->SetOwner(TAG_OBJECTS, objects);
    ASSERT_EQ(current.Doc->LoadImage(again), TProjectFile::TLoadResult::Loaded);
    EXPECT_EQ(objectsVersion, 6);
}

TEST(ProjectDocument, CamerasApplyAfterTheOptionsOrAtTheEnd)
{
    TDocumentScene scene;
    std::vector<std::string> log;
    // The three hooks write to one log, which turns the order of the calls into something the test
    // can compare.
    scene.Doc->ApplyLayout = [&](int) { log.push_back("layout"); };
    // The writer only moves past the 196 bytes of a camera payload; this test never saves.
    TPayloadOwner cameras = {[](TMemoryCursor &c) { c.Skip(196); },
                             [&](TMemoryCursor &c, uint32_t, int16_t) {
                                 log.push_back("cameras");
                                 c.Skip(c.Remaining());
                             }};
    scene.Doc->SetOwner(TAG_GLOCAME, cameras);
    scene.Doc->SetOwner(TAG_SALONIN, {[](TMemoryCursor &) {},
                                      [&](TMemoryCursor &c, uint32_t, int16_t) {
                                          log.push_back("order");
                                          c.Skip(c.Remaining());
                                      }});
    const QByteArray glocame = Chunk("GLOCAME.", Cameras(1)), projopt = Chunk("PROJOPT.", Options(160)),
                     salonin = Chunk("SALONIN.", QByteArray(4, '\0'));
    scene.Doc->LoadImage(File({glocame, projopt, salonin}));
    // The cameras come first in the file but are held back until the options have applied the
    // layout. They do not wait for the end of the file: the order chunk is read after them.
    EXPECT_EQ(log, (std::vector<std::string>{"layout", "cameras", "order"}));
    log.clear();
    scene.Doc->LoadImage(File({glocame, salonin}));
    // With no options chunk there is nothing to release the cameras earlier, so they are applied
    // after the last chunk.
    EXPECT_EQ(log, (std::vector<std::string>{"order", "cameras"}));
}

// The payloads' own operations, on bytes laid out by hand: the camera records are read from
// their offsets and the cursor moves by exactly what each operation wrote or read.
TEST(ProjectDocument, PayloadOperationsReadTheirOffsetsAndMoveTheCursorByWhatTheyHold)
{
    TDocumentScene scene;
    QByteArray glocame;
    for (int view = 0; view < 4; ++view) {
        // Floats 0 to 2 are the eye, 3 to 5 the target and 9 the field of view; the int32 after
        // them is the projection. The eye's x differs per view, so records read from a wrong
        // offset or in a wrong order show up.
        const float record[10] = {float(view) + 1, 2, -6, 0, 1, 0, 0, 1, 0, 0.5f};
        glocame += QByteArray(reinterpret_cast<const char *>(record), sizeof record) + Bytes(int32_t(view % 2));
    }
    glocame += QByteArray(20, '\x7f'); // carries nothing
    ASSERT_EQ(glocame.size(), int(TProjectDocument::ViewCamerasSize()));
    auto read = TMemoryCursor::ForRead(glocame.constData(), size_t(glocame.size()));
    scene.Doc->ReadViewCameras(read);
    // Reading stops after the four records, 4 * 44 = 176, and leaves the 20 trailing bytes;
    // writing below covers all 196 and fills those 20 with zeros.
    EXPECT_EQ(read.Offset(), 176u);
    for (uint32_t view = 0; view < 4; ++view) {
        const CCamera &camera = *scene.Cameras[view];
        EXPECT_FLOAT_EQ(camera.m_vEye.x, float(view) + 1) << view;
        EXPECT_FLOAT_EQ(camera.m_vEye.z, -6) << view;
        EXPECT_FLOAT_EQ(camera.m_vTarget.y, 1) << view;
        EXPECT_FLOAT_EQ(camera.m_fFOV, 0.5f) << view;
        EXPECT_EQ(camera.m_iProjection, int(view % 2)) << view;
    }
    // Filled with a non-zero pattern, so a trailing byte the writer leaves untouched would fail
    // the comparison with zeros.
    QByteArray written(int(TProjectDocument::ViewCamerasSize()), '\x55');
    auto write = TMemoryCursor::ForWrite(written);
    scene.Doc->WriteViewCameras(write);
    EXPECT_EQ(write.Offset(), 196u);
    EXPECT_EQ(written.left(176), glocame.left(176));
    EXPECT_EQ(written.mid(176), QByteArray(20, '\0'));

    // The buffer is longer than any of the lengths, so the cursor can stop at the right place only
    // by obeying the length argument. For 132 the next bytes are even valid render modes.
    for (const uint32_t length : {132u, 148u, 160u}) {
        const QByteArray options = Options(160) + QByteArray(8, '\x33');
        auto cursor = TMemoryCursor::ForRead(options.constData(), size_t(options.size()));
        scene.Doc->ReadProjectOptions(cursor, length);
        EXPECT_EQ(cursor.Offset(), length);
    }
    // The 8 spare bytes give an overlong write somewhere to go, so it shows as an offset above
    // 160.
    QByteArray options(int(TProjectDocument::ProjectOptionsSize()) + 8, '\x55');
    auto cursor = TMemoryCursor::ForWrite(options);
    scene.Doc->WriteProjectOptions(cursor);
    EXPECT_EQ(cursor.Offset(), 160u);
    EXPECT_EQ(options.left(4), Bytes(int32_t(4)));
    // The third caption starts at 4 + 2 * 32 = 68 and is padded with zeros to its 32 bytes.
    EXPECT_EQ(options.mid(68, 32), QByteArray("Front") + QByteArray(27, '\0'));
}

TEST(ProjectDocument, ProjectOptionsOfThreeLengths)
{
    struct Case {
        uint32_t length;
        bool modes, room;
    } cases[] = {{132, false, false}, {148, true, false}, {160, true, true}};
    for (const Case &c : cases) {
        // A new scene for each length, so the modes and room size set by a longer payload cannot
        // pass for those of a shorter one.
        TDocumentScene scene;
        for (uint32_t i = 0; i < 4; ++i) scene.App.SetViewRenderMode(i, 7);
        ASSERT_EQ(scene.Doc->LoadImage(File({Chunk("PROJOPT.", Options(c.length))})), TProjectFile::TLoadResult::Loaded);
        EXPECT_EQ(scene.Doc->Layout(), 4);
        EXPECT_EQ(scene.App.GetViewName(0), QStringLiteral("Persp"));
        EXPECT_EQ(scene.App.GetViewName(1), QStringLiteral("Сверху"));
        EXPECT_EQ(scene.App.GetViewRenderMode(0), c.modes ? 5 : 7) << c.length;
        EXPECT_EQ(scene.Doc->RoomSize[0], c.room ? 3000 : 5000) << c.length;
    }
    // Shorter than the captions: a damaged chunk, reported, the read goes on.
    TDocumentScene scene;
    QStringList messages;
    scene.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    EXPECT_EQ(scene.Doc->LoadImage(File({Chunk("PROJOPT.", Options(100))})), TProjectFile::TLoadResult::Recovered);
    // Asserted because the next line indexes the list; it also requires that one damaged chunk
    // gives exactly one message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка чтения модуля файла!")));
}

TEST(ProjectDocument, DamagedObjectsAndOtherChunksLetTheReadGoOn)
{
    TDocumentScene scene;
    QStringList messages;
    scene.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    bool afterObjects = false;
    scene.Doc->AfterObjects = [&](bool) { afterObjects = true; };
    // Read in the layout Version5Golden uses, the second integer is a text length of 0x7FFFFFFF
    // with no bytes behind it, so the reader has to check the length against the rest of the
    // chunk.
    const QByteArray badOrder = Chunk("SALONIN.", QByteArray::fromHex("03000000ffffff7f"));
    ASSERT_EQ(scene.Doc->LoadImage(File({badOrder, Chunk("OBJECTS.", EmptyObjects()), Chunk("PROJOPT.", Options(160, 9))})),
              TProjectFile::TLoadResult::Recovered);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка чтения модуля файла!")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("сведения о заказе")));
    // Layout 9 comes from the last chunk, which shows that reading went on past the damaged one.
    EXPECT_EQ(scene.Doc->Layout(), 9);

    messages.clear();
    TDocumentScene source;
    source.AddObjects(1);
    QByteArray objects;
    // Takes a real objects payload out of a saved image, so that the half kept below begins as
    // valid data and breaks off in the middle.
    for (const TChunk &c : SplitChunks(source.Doc->File.WriteImage()))
        if (c.Tag == TAG_OBJECTS) objects = c.Payload;
    // Chunk writes the length of the shortened payload, so the framing of the file stays intact
    // and only the content is damaged. The reader can therefore still find the next chunk.
    const QByteArray badObjects = Chunk("OBJECTS.", objects.left(objects.size() / 2));
    // Damaged objects have a result of their own, apart from the Recovered that other damaged
    // chunks give.
    EXPECT_EQ(scene.Doc->LoadImage(File({badObjects, Chunk("PROJOPT.", Options(160, 3))})),
              TProjectFile::TLoadResult::DamagedObjects);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Проект содержит поврежденные объекты!")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("объекты")));
    // The options after the damaged objects refer to no object: they are read.
    EXPECT_FALSE(messages[0].contains(QStringLiteral("расположение и названия видов")));
    EXPECT_EQ(scene.Doc->Layout(), 3);
    EXPECT_TRUE(afterObjects); // the information-tree state is restored on failure too
}

TEST(ProjectDocument, SavesKeepABackupAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("kitchen.3di"));
    TDocumentScene scene;
    scene.Populate();
    QStringList messages;
    scene.Doc->File.OnMessage = [&](const QString &m) { messages << m; };
    // A missing preview does not stop the save.
    scene.Doc->RenderPreview = []() -> QByteArray { throw NkError(QStringLiteral("no picture")); };
    ASSERT_TRUE(scene.Doc->Save(name));
    QFile first(name);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    // Closed before the next save, because on some systems an open file cannot be replaced.
    first.close();
    // Index 1 is the preview, which comes right after the version; the chunk is written even when
    // the picture failed, so the positions do not shift.
    EXPECT_TRUE(SplitChunks(firstBytes)[1].Payload.isEmpty());

    // Something has to be selected for the check after the save to mean anything.
    scene.Tree->SelectAt(0);
    scene.Doc->RenderPreview = [] { return QByteArray("JPEGDATA"); };
    ASSERT_TRUE(scene.Doc->Save(name));
    EXPECT_TRUE(scene.Tree->Selection().empty()); // nothing selected after a save
    QFile bak(name + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    // The backup holds the file as it was before the latest save, byte for byte.
    EXPECT_EQ(bak.readAll(), firstBytes);
    QFile second(name);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QByteArray secondBytes = second.readAll();
    second.close();
    EXPECT_EQ(SplitChunks(secondBytes)[1].Payload, QByteArray("JPEGDATA"));

    // An owner that fails while writing: the file on disk stays as it was, nothing is left over.
    scene.Doc->SetOwner(TAG_DRAFTS, {[](TMemoryCursor &) { throw NkDamagedData(QStringLiteral("drafts")); }, {}});
    EXPECT_FALSE(scene.Doc->Save(name));
    // The list holds this one entry, so neither the failed preview nor the two good saves reported
    // anything. The text is a fixed heading with the owner's own message on the next line.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Ошибка сохранения файла!\ndrafts")});
    QFile after(name);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), secondBytes);
    // Hidden files are listed as well, so a leftover temporary file would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // the file and its ".bak"
}

TEST(VisibilityPayload, CountsRecordsAndReadsWithinItsChunk)
{
    TDocumentScene scene;
    // The payload is a 4-byte count and 16 bytes per record: 4 for no nodes, 4 + 2 * 16 = 36 for
    // two.
    EXPECT_EQ(VisibilityFlags::Size(scene.App, *scene.Tree), 4u);
    scene.AddObjects(2);
    ASSERT_EQ(VisibilityFlags::Size(scene.App, *scene.Tree), 36u);
    CFurnitureNode *a = scene.Tree->GetFirst(), *b = a->GetNext();
    // Keys 999 do not exist; the flag value 2 reads as 1; a lamp body (auxiliary mark) is left out.
    QByteArray payload = Bytes(int32_t(3)) + Bytes(int32_t(999)) + Bytes(int32_t(0)) + Bytes(int32_t(0)) +
                         Bytes(int32_t(0)) + Bytes(int32_t(a->GetKey())) + Bytes(int32_t(0)) + Bytes(int32_t(2)) +
                         Bytes(int32_t(0)) + Bytes(int32_t(b->GetKey())) + Bytes(int32_t(1)) + Bytes(int32_t(0)) +
                         Bytes(int32_t(1));
    auto cursor = TMemoryCursor::ForRead(payload);
    // The result counts the records read, including the one whose key matches no node.
    EXPECT_EQ(VisibilityFlags::Read(scene.App, *scene.Tree, cursor), 3);
    EXPECT_TRUE(cursor.AtEnd());
    const CD3DMesh &ma = *VisibilityFlags::MeshOf(scene.App, a)->GetMesh(), &mb = *VisibilityFlags::MeshOf(scene.App, b)->GetMesh();
    EXPECT_EQ(std::tuple(ma.Visible, ma.CastsShadows, ma.ReceivesShadows), std::tuple(false, true, false));
    EXPECT_EQ(std::tuple(mb.Visible, mb.CastsShadows, mb.ReceivesShadows), std::tuple(true, false, true));
    // Marking b takes its record out of the size: 4 + 16 = 20.
    VisibilityFlags::MeshOf(scene.App, b)->IsFlag8 = true;
    EXPECT_EQ(VisibilityFlags::Size(scene.App, *scene.Tree), 20u);

    // The 32 bytes after the count hold two records, so 3 is the smallest count that does not fit.
    // For 1000000000 the size would be 16000000000 bytes, more than 32 bits can hold, so the bound
    // must not be checked with a 32-bit product.
    for (int32_t bad : {-1, 3, 1000000000}) {
        QByteArray damaged = Bytes(bad) + QByteArray(32, '\0');
        auto c = TMemoryCursor::ForRead(damaged);
        EXPECT_THROW(VisibilityFlags::Read(scene.App, *scene.Tree, c), NkDamagedData) << bad;
    }
}

// Records reach nodes by key as the tree's own key search does: in groups too, the first node
// met wins where two bear one key, and keys at the ends of the range or absent between others.
TEST(VisibilityPayload, EachRecordReachesTheNodeTheKeySearchFinds)
{
    TDocumentScene scene;
    scene.AddObjects(14);
    // Two groups, one inside the other.
    for (int index : {2, 5, 9}) scene.Tree->SelectAt(index);
    CRootNode *inner = scene.Tree->Group();
    ASSERT_TRUE(inner);
    scene.Tree->SelectAt(0);
    scene.Tree->SelectAt(7);
    CRootNode *outer = scene.Tree->Group();
    ASSERT_TRUE(outer);
    std::vector<CFurnitureNode *> leaves;
    // The iterator goes down into the groups and yields only the leaves; the assertion on 14 below
    // confirms that none is lost by grouping and that the groups are not counted.
    for (CFurnitureIterator it(scene.Tree->GetFirst()); !it.Done(); it.Next()) leaves.push_back(it.GetNode());
    ASSERT_EQ(leaves.size(), 14u);
    // Four keys are borne twice: INT32_MIN, 40000000, 70000 and -5. For each pair only the first
    // node met may receive the flags.
    const int32_t keys[14] = {INT32_MIN, 40000000, -1, INT32_MAX, 40000000, 70000, 0, 70001, -5, 70000, 123456789,
                              -5, 40000002, INT32_MIN};
    for (std::size_t i = 0; i < leaves.size(); ++i) leaves[i]->SetKey(keys[i]);
    // Keys borne by nobody, below, between and above the others, and the groups' own keys.
    std::vector<int32_t> asked(std::begin(keys), std::end(keys));
    for (int32_t k : {INT32_MIN + 1, -4, 1, 40000001, 69999, INT32_MAX - 1, inner->GetKey(), outer->GetKey()})
        asked.push_back(k);
    // Reversed so that the records do not follow the tree's order and the reader cannot match them
    // by walking both in step.
    std::reverse(asked.begin(), asked.end());
    // Starts from the present flags of each leaf, so a leaf no record reaches, such as the second
    // bearer of a key, is required to stay unchanged.
    std::map<const CD3DMesh *, std::tuple<bool, bool, bool>> expected;
    for (CFurnitureNode *leaf : leaves) {
        const CD3DMesh &m = *VisibilityFlags::MeshOf(scene.App, leaf)->GetMesh();
        expected[&m] = std::tuple(m.Visible, m.CastsShadows, m.ReceivesShadows);
    }
    QByteArray payload = Bytes(int32_t(asked.size()));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // The three low bits of i give the flags, so neighbouring records differ: i = 5 gives 1,
        // 0, 1.
        const int32_t flags[3] = {int32_t(i % 2), int32_t(i / 2 % 2), int32_t(i / 4 % 2)};
        payload += Bytes(asked[i]) + Bytes(flags[0]) + Bytes(flags[1]) + Bytes(flags[2]);
        // The tree's own search supplies the expected node. A key asked twice overwrites the
        // earlier expectation, just as the later record must win in the reader.
        CFurnitureNode *found = scene.Tree->FindNodeByKey(int32_t(scene.Tree->TranslateKey(uint32_t(asked[i]))));
        // A key that leads to no mesh entry changes no expectation, yet its record still counts in
        // the result of Read.
        if (_COMPLEXMESH *entry = VisibilityFlags::MeshOf(scene.App, found))
            expected[entry->GetMesh()] = std::tuple(flags[0] != 0, flags[1] != 0, flags[2] != 0);
    }
    auto cursor = TMemoryCursor::ForRead(payload);
    EXPECT_EQ(VisibilityFlags::Read(scene.App, *scene.Tree, cursor), int32_t(asked.size()));
    EXPECT_TRUE(cursor.AtEnd());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const CD3DMesh &m = *VisibilityFlags::MeshOf(scene.App, leaves[i])->GetMesh();
        EXPECT_EQ(std::tuple(m.Visible, m.CastsShadows, m.ReceivesShadows), expected[&m]) << "leaf " << i << " key " << keys[i];
    }
}

TEST(ShopInfo, JoinsTheFourKeysKeepingSeparators)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    // With no file all four values are empty, but the separators and the telephone label remain.
    EXPECT_EQ(ReadShopInfo(ini), QStringLiteral(", , , Тел:"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Info]\nCity=A\nName=B\nAddress=C\nTelephone=1\n");
    // Closing flushes the text to disk; until then the reader could find an empty file.
    file.close();
    EXPECT_EQ(ReadShopInfo(ini), QStringLiteral("A, B, C, Тел:1"));
}

// The prints show only the showroom's details settings.ini holds.
TEST(ShopInfo, ThePrintedLineLeavesOutWhatIsMissing)
{
    // Separators appear only between details that are present, and the label goes with the number,
    // so a missing telephone drops both. A city of one space counts as missing.
    const struct {
        const char *info, *printed;
    } cases[] = {
        {"", ""},
        {"City=A\nName=B\nAddress=C\nTelephone=1\n", "A, B, C, Тел:1"},
        {"Name=B\n", "B"},
        {"City=A\nTelephone=1\n", "A, Тел:1"},
        {"Telephone=1\n", "Тел:1"},
        {"City= \nName=B\nAddress=C\n", "B, C"},
    };
    for (const auto &c : cases) {
        // Each case gets its own directory, so no settings from an earlier case can be read.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Info]\n") + c.info);
        file.close();
        EXPECT_EQ(ReadPrintedShopLine(ini), QString::fromUtf8(c.printed)) << c.info;
    }
}
