// The dictionary file, the translation coder and TranslateText.
#include "framework/Error.h"
#include "startup/DictionaryFile.h"
#include "startup/ResourceStore.h"
#include "startup/Translation.h"

#include "TestDataRoot.h"

#include <QtEndian>

using DictionaryFile::TDictionary;

namespace test_dictionary {

// Texts stand in the order of `languages`, so index 0 is German and index 1 English. The tests
// below count on that order and on all four entries, the repeated key included.
TDictionary Sample()
{
    TDictionary d;
    d.languages = {QStringLiteral("German"), QStringLiteral("English")};
    d.entries = {{U("Загрузка"), {U("Laden"), U("Loading")}},
                 {U("Закрыть"), {U("Schließen"), U("Close")}},
                 {U("Загрузка"), {U("Zweites"), U("Second")}},     // a repeated key: the first wins
                 {U("Пусто"), {QString(), U("Empty")}}};
    return d;
}

// The translation coder is one shared object that outlives a test, so it is destroyed after each
// one; otherwise the next test would start with this one's texts and language.
class TranslationTest : public TDataRootTest {
protected:
    void TearDown() override { DestroyTranslationCoder(); }
};

TEST(DictionaryFile, RoundTripThroughWriterAndCoder)
{
    const QByteArray image = DictionaryFile::Write(Sample());
    ASSERT_TRUE(image.startsWith("NkTF"));
    // Scrambled: neither the cp1251 key nor the UTF-16 text can be found in the file.
    EXPECT_FALSE(image.contains("\xc7\xe0\xea\xf0\xfb\xf2\xfc"));       // "Закрыть" in cp1251
    // The length is given because the literal holds zero bytes: without it the array would end
    // after "L". Nine bytes are five letters and the four zeros between them.
    EXPECT_FALSE(image.contains(QByteArray("L\0a\0d\0e\0n", 9)));

    CTranslationCoder coder;
    ASSERT_TRUE(coder.Load(image));
    // The repeated key is counted too: it is stored, and only the lookup prefers the first.
    EXPECT_EQ(coder.EntryCount(), 4u);
    EXPECT_EQ(coder.LanguageNames(), Sample().languages);
    EXPECT_FALSE(coder.Active());
    EXPECT_EQ(coder.Find(U("Закрыть")), U("Закрыть"));        // inactive: unchanged though the key is there
    ASSERT_TRUE(coder.Activate(coder.LanguageIndex(QStringLiteral("German"))));
    EXPECT_EQ(coder.Find(U("Закрыть")), U("Schließen"));      // German letters survive (UTF-16 texts)
    EXPECT_EQ(coder.Find(U("Загрузка")), U("Laden"));         // first of two equal keys
    EXPECT_EQ(coder.Find(U("Загрузка ")), U("Загрузка "));    // whole-text match only
    EXPECT_EQ(coder.Find(U("загрузка")), U("загрузка"));      // case-sensitive
    // An empty translation is a valid result and does not fall back to the key.
    EXPECT_EQ(coder.Find(U("Пусто")), QString());
    ASSERT_TRUE(coder.Activate(1));
    EXPECT_EQ(coder.Find(U("Загрузка")), U("Loading"));
    // Two languages give the indexes 0 and 1. A refused index also drops the language active
    // before, here English, so texts come back unchanged afterwards.
    EXPECT_FALSE(coder.Activate(2));
    EXPECT_FALSE(coder.Active());
}

TEST(DictionaryFile, LoaderRefusesDamagedImages)
{
    const QByteArray good = DictionaryFile::Write(Sample());
    QByteArray wrongMagic = good;
    wrongMagic[3] = 'X';
    // An image claiming more entries than its payload can hold (header rescrambled by hand).
    TDictionary many = Sample();
    QByteArray truncated = DictionaryFile::Write(many);
    {
        // The 20 header bytes follow the 4 magic bytes, so the payload starts at 24 and the
        // 23-byte case below is one byte short of a header. Scrambling is its own inverse with the
        // same key: the first call opens the header, the second closes it again.
        QByteArray header = truncated.mid(4, 20);
        DictionaryFile::Scramble(header.data(), header.size(), 0x5A17C0DEu);
        // The entry count lies 4 bytes into the header. Sample() has 4 entries, so 5 asks for one
        // more than the unchanged payload holds.
        qToLittleEndian<quint32>(5, header.data() + 4);
        DictionaryFile::Scramble(header.data(), header.size(), 0x5A17C0DEu);
        truncated.replace(4, 20, header);
    }
    TDictionary noEntries;
    noEntries.languages = Sample().languages;
    TDictionary noLanguages;
    noLanguages.entries = {{U("Загрузка"), {}}, {U("Закрыть"), {}}};
    const struct { const char *name; QByteArray image; } cases[] = {
        {"empty", QByteArray()},
        {"languages but no entries", DictionaryFile::Write(noEntries)},
        {"entries but no languages", DictionaryFile::Write(noLanguages)},
        {"neither", DictionaryFile::Write(TDictionary())},
        {"shorter than the header", good.left(23)},
        {"wrong magic", wrongMagic},
        {"payload one byte short", good.left(good.size() - 1)},
        {"payload one byte long", good + 'x'},
        {"more entries than the payload holds", truncated},
    };
    for (const auto &c : cases) {
        CTranslationCoder coder;
        // A good image goes in first, so the checks show that a refused one empties the coder
        // instead of leaving the old entries usable.
        coder.Load(good);
        EXPECT_FALSE(coder.Load(c.image)) << c.name;
        EXPECT_EQ(coder.EntryCount(), 0u) << c.name;
        EXPECT_FALSE(coder.Activate(0)) << c.name;
        EXPECT_EQ(coder.Find(U("Закрыть")), U("Закрыть")) << c.name;
    }
}

TEST(DictionaryFile, SourceTable)
{
    // The table is UTF-8 text. Comment and blank lines are skipped and a CR before the line end is
    // dropped. Real tabs split the columns, while a backslash with n, t or another backslash
    // becomes a character inside a text.
    const TDictionary d = DictionaryFile::ReadSourceTable(
        "# comment\n\n\xd0\x94\xd0\xb0\tJa\tYes\r\n\xd0\x90\\n\xd0\x91\tA\\tB\tA\\\\B\n");
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.entries[0].key, U("Да"));
    EXPECT_EQ(d.entries[0].texts, QStringList({U("Ja"), U("Yes")}));
    EXPECT_EQ(d.entries[1].key, U("А\nБ"));
    EXPECT_EQ(d.entries[1].texts, QStringList({U("A\tB"), U("A\\B")}));

    // In order: a missing second text, an empty first text, a repeated key, and a key whose euro
    // sign cp1251 has but whose infinity sign it lacks. Repeated keys are an error here, although
    // the coder accepts them in an image.
    const char *const bad[] = {"\xd0\x94\xd0\xb0\tJa\n", "\xd0\x94\xd0\xb0\t\tYes\n",
                               "\xd0\x94\xd0\xb0\tJa\tYes\n\xd0\x94\xd0\xb0\tJa\tYes\n",
                               "\xe2\x82\xac\xe2\x88\x9e\tX\tY\n"};   // a key cp1251 cannot hold
    for (const char *table : bad) EXPECT_THROW(DictionaryFile::ReadSourceTable(table), NkError) << table;
}

TEST_F(TranslationTest, TranslateTextFollowsTheCoder)
{
    DestroyTranslationCoder();
    EXPECT_EQ(TranslateText("Загрузка"), U("Загрузка"));             // no coder
    CreateTranslationCoder();                                         // the program's own dictionary
    ASSERT_NE(TranslationCoder(), nullptr);
    EXPECT_GT(TranslationCoder()->EntryCount(), 0u);
    EXPECT_EQ(TranslateText("Закрыть"), U("Закрыть"));               // inactive until a language is chosen

    // The inactive rows follow the active ones, so they show a translation being switched off
    // again. 7 is no known language, yet UiLanguage() still reports it.
    const struct { int language; const char *expected; bool active; } cases[] = {
        {UiGerman, "Schließen", true}, {UiEnglish, "Close", true}, {UiRussian, "Закрыть", false}, {7, "Закрыть", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(ActivateUiLanguage(c.language), c.active) << c.language;
        EXPECT_EQ(TranslateText("Закрыть"), U(c.expected)) << c.language;
        EXPECT_EQ(UiLanguage(), c.language);
    }
    EXPECT_EQ(TranslateText(QString()), QString());
}

TEST_F(TranslationTest, LanguageFlagFile)
{
    EXPECT_EQ(ReadLanguageFlag(), UiRussian);                          // no flag: Russian
    // Russian comes last on purpose: the file read below then holds its number, 0, as four zero
    // bytes.
    for (int language : {UiGerman, UiEnglish, UiRussian}) {
        ASSERT_TRUE(WriteLanguageFlag(language));
        EXPECT_EQ(ReadLanguageFlag(), language);
    }
    QFile f(Root() + QStringLiteral("/l.flg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\0\0\0\0", 4));                // one 32-bit little-endian number
    f.close();
    // MakeFile truncates the existing file, leaving one byte of the four needed.
    MakeFile(QStringLiteral("l.flg"), QByteArray("\1", 1));
    EXPECT_EQ(ReadLanguageFlag(), UiRussian);                          // too short
}

TEST(Translation, HasCyrillic)
{
    EXPECT_TRUE(HasCyrillic(U("Да")));
    // One Cyrillic letter anywhere is enough. я is the last of the unbroken run from А (U+0410) to
    // я (U+044F); Ё and ё lie outside it.
    EXPECT_TRUE(HasCyrillic(U("x я")));
    EXPECT_FALSE(HasCyrillic(U("Ёё")));                                // Ё and ё do not count
    EXPECT_FALSE(HasCyrillic(U("OK")));
    EXPECT_FALSE(HasCyrillic(QString()));
}

TEST_F(TranslationTest, ResourceStore)
{
    QByteArray bytes("kept");
    EXPECT_TRUE(GResourse::Load("STARTUP.RUS", bytes));
    EXPECT_TRUE(bytes.startsWith("kept\xff\xd8"));                     // appended, a JPEG
    QByteArray none("kept");
    EXPECT_FALSE(GResourse::Load("NOSUCH.RES", none));
    EXPECT_EQ(none, QByteArray("kept"));
    // The data root's folder serves names the program does not hold; paths are refused.
    MakeFile(QStringLiteral("Resources/extra.gif"), "GIF89a");
    QByteArray extra;
    // The name differs in case from the file on disk and still matches.
    EXPECT_TRUE(GResourse::Load("EXTRA.GIF", extra));
    EXPECT_EQ(extra, QByteArray("GIF89a"));
    QByteArray path;
    // From the Resources folder this path leads to the file just made, so the failure comes from
    // the path in the name, not from a missing file.
    EXPECT_FALSE(GResourse::Load("../Resources/extra.gif", path));
    EXPECT_FALSE(GResourse::Load("", path));
    EXPECT_FALSE(GResourse::Load(nullptr, path));
}

} // namespace test_dictionary
