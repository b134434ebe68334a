// Rows and tables: keys, names, loading, look-ups, events and saving.
#include "CatalogueFixture.h"

#include <QSqlQuery>

using namespace Catalogue;

namespace {

class RowsTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Vendor.sqlite")));
        Table = std::make_unique<TDBTableVendors>(*Db, QStringLiteral("Vendors"));
    }
    void TearDown() override
    {
        Table.reset();
        Db.reset();
    }
    // Inserts records behind the table's back.
    void Insert(int parent, const QVariant &name)
    {
        Db->Exec(QStringLiteral("INSERT INTO \"Vendors\" (\"ParentIndex\", \"Name\", \"Priority\", \"RowProperties\") "
                                "VALUES (?, ?, 0, 0)"),
                 {parent, name});
    }
    int Records()
    {
        QSqlQuery q = Db->Exec(QStringLiteral("SELECT count(*) FROM \"Vendors\""));
        q.next();
        return q.value(0).toInt();
    }
    TDBRowVendor *Add(const QString &name, TAFolderBase *parent = nullptr)
    {
        TDBRowVendor *r = Table->NewRow(parent);
        r->SetName(name);
        r->Post();
        return r;
    }
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TDBTableVendors> Table;
};

TEST_F(RowsTest, TemporaryKeysCountDownFromMinusTwoAndAreNeverReused)
{
    TDBRowVendor a(nullptr, Table->Query.get());
    TDBRowVendor b(&a, Table->Query.get());
    EXPECT_EQ(a.Index, -2);
    EXPECT_EQ(b.Index, -3);
    EXPECT_EQ(b.ParentIndex, -2);
    Table->NewRow(nullptr)->Post(); // posted meanwhile: takes -4 before its database key
    TDBRowVendor c(nullptr, Table->Query.get());
    EXPECT_EQ(c.Index, -5);
}

// New rows wait in memory with temporary keys; posting a child writes its new parent first, so
// the file names the parent's database key.
TEST_F(RowsTest, NewRowUnderNewParentStoresParentsDatabaseKeyAfterPosting)
{
    TDBRowVendor *parent = Table->NewRow(nullptr);
    EXPECT_LT(parent->Index, 0);
    TDBRowVendor *child = Table->NewRow(parent);
    EXPECT_EQ(child->ParentIndex, parent->Index);
    EXPECT_FALSE(Db->Exec(QStringLiteral("SELECT 1 FROM \"Vendors\"")).next());
    child->Post();
    EXPECT_GT(parent->Index, 0);
    EXPECT_EQ(child->ParentIndex, parent->Index);
    QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"ParentIndex\" FROM \"Vendors\" WHERE \"Index\" = ?"), {child->Index});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), parent->Index);
}

// Both rows made before either is posted: the child takes its parent's temporary key, the
// parent then gets its database key, and the child's own post stores that one, in the row and
// in its record.
TEST_F(RowsTest, ChildMadeBeforeItsParentWasPostedStoresTheParentsDatabaseKey)
{
    auto parent = std::make_unique<TDBRowVendor>(nullptr, Table->Query.get());
    auto child = std::make_unique<TDBRowVendor>(parent.get(), Table->Query.get());
    ASSERT_LT(parent->Index, 0);
    ASSERT_EQ(child->ParentIndex, parent->Index);
    parent->Post();
    ASSERT_GT(parent->Index, 0);
    child->Post();
    EXPECT_EQ(child->ParentIndex, parent->Index);
    QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"ParentIndex\" FROM \"Vendors\" WHERE \"Index\" = ?"), {child->Index});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), parent->Index);
}

TEST_F(RowsTest, UniqueNamesAppendUnderscoreNumbersToTheGivenText)
{
    Table->UniqueNames = true;
    struct {
        QStringList existing;
        QString given, expected;
    } cases[] = {
        {{"X", "X_1"}, "X", "X_2"},
        {{"Дуб"}, "ДУБ", "ДУБ_1"},
        {{"A"}, "B", "B"},
    };
    for (const auto &c : cases) {
        Table->Load();
        for (TDBRowVendor *r : std::vector<TDBRowVendor *>(Table->Rows)) Table->Delete(r);
        Table->Save();
        for (const QString &n : c.existing) Add(n);
        TDBRowVendor *other = Add(QStringLiteral("other"));
        other->SetName(c.given);
        EXPECT_EQ(other->Name, c.expected) << c.given.toStdString();
    }
    // The own name is found too: a change of letter case only gets a suffix.
    TDBRowVendor *oak = Add(QStringLiteral("Oak"));
    oak->SetName(QStringLiteral("OAK"));
    EXPECT_EQ(oak->Name, QStringLiteral("OAK_1"));
}

// The look-up key folds as the index does (every character of the basic plane, and a name with
// characters beyond it), and a look-up finds a row whatever the letter case.
TEST_F(RowsTest, TheLookUpKeyFoldsAsTheIndexAndFindsAnyLetterCase)
{
    for (int c = 0; c < 0x10000; ++c) {
        const QChar ch{char16_t(c)};
        if (ch.isSurrogate()) continue;
        const QString one(ch);
        ASSERT_EQ(FoldedLookupKey(one), one.toCaseFolded()) << c;
    }
    const QString wide = QStringLiteral("Ab\U00010400x"); // a letter outside the basic plane
    EXPECT_EQ(FoldedLookupKey(wide), wide.toCaseFolded());
    EXPECT_EQ(FoldedLookupKey(QStringLiteral("ДУБ")), QStringLiteral("дуб"));
    EXPECT_EQ(FoldedLookupKey(QString()), QString());
    TDBRowVendor *oak = Add(QStringLiteral("Дуб Ёлка"));
    for (const char *asked : {"дуб ёлка", "ДУБ ЁЛКА", "Дуб Ёлка"}) EXPECT_EQ(Table->FindByName(QString::fromUtf8(asked)), oak) << asked;
    EXPECT_EQ(Table->FindByName(QStringLiteral("Дуб Елка")), nullptr);
}

// The first free number is remembered per name between look-ups; a numbered name that leaves
// the table (deleted, renamed, or its row renamed behind the table's back and posted) is free
// again at once, for both ways of numbering ("X_2" and "X2").
TEST_F(RowsTest, ANumberThatLeavesTheTableIsFreeAgain)
{
    Table->UniqueNames = true;
    std::vector<TDBRowVendor *> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Add(QStringLiteral("Дуб")));
    EXPECT_EQ(rows[4]->Name, QStringLiteral("Дуб_4"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("ДУБ"), u"_"), QStringLiteral("ДУБ_5"));
    Table->Delete(rows[2]);
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("дуб"), u"_"), QStringLiteral("дуб_2"));
    rows[1]->SetName(QStringLiteral("Ясень"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_"), QStringLiteral("Дуб_1"));
    rows[0]->Name = QStringLiteral("Клён");
    rows[0]->IsModified = true;
    rows[0]->Post();
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_"), QStringLiteral("Дуб"));
    // A row looking for a free name for itself keeps its own number.
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_", rows[3]), QStringLiteral("Дуб"));
    Add(QStringLiteral("Дуб"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_", rows[3]), QStringLiteral("Дуб_1"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_"), QStringLiteral("Дуб_1"));
    Add(QStringLiteral("Дуб_1"));
    Add(QStringLiteral("Дуб_2"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_", rows[3]), QStringLiteral("Дуб_3"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("Дуб"), u"_"), QStringLiteral("Дуб_5"));

    // Numbered without a separator: "M", "M1", "M2", ...; "M12" counts as 12 of "M" and as 2 of "M1".
    for (const char *name : {"M", "M1", "M2", "M12", "M10"}) Add(QString::fromLatin1(name));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("M"), {}), QStringLiteral("M3"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("M1"), {}), QStringLiteral("M11"));
    Table->Delete(Table->FindByName(QStringLiteral("M12")));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("M1"), {}), QStringLiteral("M11"));
    Table->Delete(Table->FindByName(QStringLiteral("M1")));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("M1"), {}), QStringLiteral("M1"));
    EXPECT_EQ(FirstFreeName(*Table, QStringLiteral("M"), {}), QStringLiteral("M1"));
}

TEST_F(RowsTest, SetNameMarksModifiedOnlyWhenTheTextChanges)
{
    TDBRowVendor *r = Add(QStringLiteral("Same"));
    EXPECT_FALSE(r->IsModified);
    r->SetName(QStringLiteral("Same"));
    EXPECT_FALSE(r->IsModified);
    r->SetName(QStringLiteral("Other"));
    EXPECT_TRUE(r->IsModified);
}

TEST_F(RowsTest, LoadRefusesNamelessRowsOfUniqueTablesAndParentKeysFromMinusHundred)
{
    Insert(0, QStringLiteral("kept"));
    Insert(0, QString());
    Insert(-100, QStringLiteral("refused"));
    Insert(-99, QStringLiteral("stays"));
    std::vector<int> steps;
    int begun = -1;
    Table->OnLoadBegin = [&](const QString &, int count) { begun = count; };
    Table->OnLoadStep = [&](int i) { steps.push_back(i); };

    Table->UniqueNames = false;
    Table->Load();
    EXPECT_EQ(Table->Count(), 3u); // only -100 goes without unique names
    Table->UniqueNames = true;
    Table->Load();
    EXPECT_EQ(begun, 4);
    EXPECT_EQ(steps.size(), 8u);
    ASSERT_EQ(Table->Count(), 2u);
    EXPECT_EQ(Table->At(0)->Name, QStringLiteral("kept"));
    EXPECT_EQ(Table->At(1)->Name, QStringLiteral("stays"));
    EXPECT_EQ(Table->ChangeCount(), 2);
    Table->Save();
    EXPECT_EQ(Records(), 2);
}

TEST_F(RowsTest, EmptyTableLoadsWithoutStepsAndWalksNothing)
{
    int begun = -1, steps = 0, ended = 0;
    Table->OnLoadBegin = [&](const QString &text, int count) {
        begun = count;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Загрузка базы: ")));
    };
    Table->OnLoadStep = [&](int) { ++steps; };
    Table->OnLoadEnd = [&] { ++ended; };
    Table->Load();
    EXPECT_EQ(begun, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(ended, 1);
    Table->First();
    EXPECT_TRUE(Table->Eof());
    EXPECT_EQ(Table->Current, nullptr);
}

TEST_F(RowsTest, FindByNameFoldsCyrillicCaseAndFollowsRenamesThroughTheIndex)
{
    TDBRowVendor *oak = Add(QStringLiteral("ДУБ"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("дуб")), oak);
    EXPECT_EQ(Table->FindByName(QStringLiteral("Дуб")), oak);
    EXPECT_EQ(Table->FindByName(QStringLiteral("Ясень")), nullptr);
    // A name set on the member reaches the index with the row's record; a cleared index is
    // made again from the rows.
    oak->Name = QStringLiteral("Ясень");
    oak->IsModified = true;
    oak->Post();
    EXPECT_EQ(Table->FindByName(QStringLiteral("ясень")), oak);
    EXPECT_EQ(Table->FindByName(QStringLiteral("Дуб")), nullptr);
    Table->ClearNameCache();
    EXPECT_EQ(Table->FindByName(QStringLiteral("Ясень")), oak);
    oak->SetName(QStringLiteral("Клён"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("КЛЁН")), oak);
    EXPECT_EQ(Table->FindByName(QStringLiteral("Ясень")), nullptr);
    // New rows are found at once, deleted ones no more.
    EXPECT_EQ(Table->FindByName(QStringLiteral("new")), nullptr);
    TDBRowVendor *added = Add(QStringLiteral("new"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("NEW")), added);
    Table->Delete(added);
    EXPECT_EQ(Table->FindByName(QStringLiteral("new")), nullptr);
}

// Of rows whose names differ in letter case only, the look-up gives the first in the table's
// order, whichever was renamed last; a reloaded table is looked up afresh.
TEST_F(RowsTest, ManyRowsAreFoundAndTheFirstOfOneNameWins)
{
    Table->UniqueNames = false;
    for (int i = 0; i < 101; ++i) Add(QStringLiteral("v%1").arg(i));
    for (int i = 0; i < 101; ++i) ASSERT_EQ(Table->FindByName(QStringLiteral("V%1").arg(i)), Table->At(i)) << i;
    Table->At(100)->SetName(QStringLiteral("V0"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("v0")), Table->At(0));
    Table->At(0)->SetName(QStringLiteral("other"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("v0")), Table->At(100));
    Table->Save();
    Table->Load();
    EXPECT_EQ(Table->FindByName(QStringLiteral("other"))->Name, QStringLiteral("other"));
    EXPECT_EQ(Table->FindByName(QStringLiteral("v100")), nullptr);
}

// A new row is announced at once and waits in memory; its post writes it and tells twice
// (the insert, then the record that takes the real parent key).
TEST_F(RowsTest, NewRowFiresAddedAndItsPostChangedTwice)
{
    std::vector<std::string> events;
    Table->OnChanged.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(
        this, 1, [&](TAFolderBase *) { events.push_back("changed"); return false; }));
    Table->OnAdded.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(
        this, 2, [&](TAFolderBase *) { events.push_back("added"); return false; }));
    TDBRowVendor *r = Table->NewRow(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"added"}));
    EXPECT_TRUE(r->IsNew);
    r->Post();
    EXPECT_EQ(events, (std::vector<std::string>{"added", "changed", "changed"}));
    EXPECT_EQ(r->ParentIndex, 0);
    EXPECT_GT(r->Index, 0);
    EXPECT_FALSE(r->IsNew);
    EXPECT_FALSE(r->IsModified);
}

TEST_F(RowsTest, DeleteRefusesProtectedRowsAndAbortsForStrangers)
{
    TDBRowVendor *locked = Add(QStringLiteral("locked"));
    locked->SetRowProperties(1);
    TDBRowVendor *hidden = Add(QStringLiteral("hidden"));
    hidden->SetRowProperties(2);
    int deleted = 0;
    Table->OnDeleted.Connect(new Events::TPEvent<TAFolderBase *>::TPrEventFunctor(
        this, 3, [&](TAFolderBase *) { ++deleted; return false; }));
    EXPECT_FALSE(Table->Delete(locked));
    EXPECT_EQ(deleted, 0);
    Table->First();
    EXPECT_TRUE(Table->Delete(hidden));
    EXPECT_TRUE(Table->Eof()); // a walk in progress ends
    EXPECT_EQ(deleted, 1);
    TDBRowVendor stranger(nullptr, Table->Query.get());
    EXPECT_THROW(Table->Delete(&stranger), TSilentAbort);
    EXPECT_EQ(Table->Count(), 1u);
}

TEST_F(RowsTest, FailingSaveRollsBackAndKeepsEveryRowsFlags)
{
    TDBRowVendor *a = Add(QStringLiteral("a"));
    TDBRowVendor *b = Add(QStringLiteral("b"));
    TDBRowVendor *gone = Add(QStringLiteral("gone"));
    a->SetName(QStringLiteral("a2"));
    b->SetName(QStringLiteral("b2"));
    Table->Delete(gone);
    TDBRowVendor *fresh = new TDBRowVendor(nullptr, Table->Query.get());
    Table->AttachRow(fresh);
    Table->Rows.push_back(fresh);
    fresh->SetName(QStringLiteral("fresh"));
    const int32_t freshKey = fresh->Index;
    Db->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"Vendors\" WHEN NEW.\"Name\" = 'b2' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(Table->Save(), NkError);
    EXPECT_TRUE(a->IsModified);
    EXPECT_TRUE(b->IsModified);
    EXPECT_TRUE(fresh->IsNew);
    EXPECT_EQ(fresh->Index, freshKey);
    EXPECT_EQ(Table->DeletedRows.size(), 1u);
    QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"Name\" FROM \"Vendors\" ORDER BY \"Index\""));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    EXPECT_EQ(names, (QStringList{"a", "b", "gone"}));
    // Once the cause is gone the same rows save.
    Db->Exec(QStringLiteral("DROP TRIGGER refuse"));
    Table->Save();
    EXPECT_EQ(Records(), 3);
    EXPECT_FALSE(fresh->IsNew);
    EXPECT_EQ(Table->ChangeCount(), 0);
}

TEST_F(RowsTest, SaveWithoutChangesPostsNothingAndDestroyingTheTableWritesChanges)
{
    Add(QStringLiteral("a"));
    int posted = 0;
    Table->OnRowPosted = [&](TDBATableBase *, TAFolderBase *) { ++posted; };
    Table->Save();
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(Table->IsModified());
    Table->At(0)->SetName(QStringLiteral("renamed"));
    Table.reset();
    QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"Name\" FROM \"Vendors\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("renamed"));
}

TEST_F(RowsTest, ReloadOfACleanCurrentRowKeepsMembersOnce)
{
    TDBRowVendor *r = Add(QStringLiteral("db"));
    r->Name = QStringLiteral("memory");
    r->MarkCurrent();
    r->Reload();
    EXPECT_EQ(r->Name, QStringLiteral("memory"));
    r->Reload();
    EXPECT_EQ(r->Name, QStringLiteral("db"));
}

TEST_F(RowsTest, CopyFromIntoARowWithoutRecordFailsAndWritesNothing)
{
    TDBRowVendor *source = Add(QStringLiteral("source"));
    source->About = QStringLiteral("text");
    source->IsModified = true;
    source->Post();
    TDBRowVendor *other = Add(QStringLiteral("other"));
    TDBRowVendor orphan(nullptr, Table->Query.get()); // its record is gone
    orphan.IsNew = false;
    orphan.Index = 999;
    Table->AttachRow(&orphan);
    EXPECT_FALSE(orphan.CopyFrom(source));
    Table->Load();
    ASSERT_EQ(Table->Count(), 2u);
    EXPECT_EQ(Table->At(1)->Name, QStringLiteral("other"));
    EXPECT_TRUE(Table->At(1)->About.isEmpty());
    // Into a row with a record it copies every column.
    Table->At(1)->CopyFrom(Table->At(0));
    EXPECT_EQ(Table->At(1)->About, QStringLiteral("text"));
    // A new row still in memory takes the copy as its first record.
    TDBRowVendor *fresh = Table->NewRow(nullptr);
    EXPECT_TRUE(fresh->CopyFrom(Table->At(0)));
    EXPECT_FALSE(fresh->IsNew);
    EXPECT_GT(fresh->Index, 0);
    EXPECT_EQ(fresh->About, QStringLiteral("text"));
    (void)other;
}

TEST_F(RowsTest, AddedColumnsGetZeroInExistingRecords)
{
    Table.reset();
    TDbConnection old(File(QStringLiteral("Old.sqlite")));
    old.Exec(QStringLiteral("CREATE TABLE \"Vendors\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" TEXT)"));
    old.Exec(QStringLiteral("INSERT INTO \"Vendors\" (\"Name\") VALUES ('v')"));
    TDBTableVendors t(old, QStringLiteral("Vendors"));
    QSqlQuery q = old.Exec(QStringLiteral("SELECT \"Priority\", \"RowProperties\", \"ParentIndex\" FROM \"Vendors\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(0LL));
    EXPECT_EQ(q.value(1), QVariant(0LL));
    t.Load();
    ASSERT_EQ(t.Count(), 1u);
    EXPECT_EQ(t.At(0)->ParentIndex, 0);
}

// An edit writes the columns it changed and no other (a trigger counts the updates that name
// "Priority"), and an edit that changes nothing writes nothing.
TEST_F(RowsTest, APostWritesOnlyTheColumnsItChanged)
{
    TDBRowVendor *r = Add(QStringLiteral("a"));
    Db->Exec(QStringLiteral("CREATE TABLE \"Hits\" (\"Priority\" INTEGER, \"Name\" INTEGER)"));
    Db->Exec(QStringLiteral("INSERT INTO \"Hits\" VALUES (0, 0)"));
    Db->Exec(QStringLiteral("CREATE TRIGGER \"CountPriority\" AFTER UPDATE OF \"Priority\" ON \"Vendors\" "
                            "BEGIN UPDATE \"Hits\" SET \"Priority\" = \"Priority\" + 1; END"));
    Db->Exec(QStringLiteral("CREATE TRIGGER \"CountName\" AFTER UPDATE OF \"Name\" ON \"Vendors\" "
                            "BEGIN UPDATE \"Hits\" SET \"Name\" = \"Name\" + 1; END"));
    const auto hits = [this] {
        QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"Priority\", \"Name\" FROM \"Hits\""));
        q.next();
        return std::pair{q.value(0).toInt(), q.value(1).toInt()};
    };
    r->IsModified = true;
    r->Post();
    EXPECT_EQ(hits(), (std::pair{0, 0}));
    r->SetName(QStringLiteral("renamed"));
    r->Post();
    EXPECT_EQ(hits(), (std::pair{0, 1}));
    QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"Name\" FROM \"Vendors\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("renamed"));
}

// A row with a column of every kind the rows read.
class TKindsRow : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override
    {
        io.Int("Count", Count, -1);
        io.Float("Size", Size);
        io.Bool("Flag", Flag);
        io.Text("Note", Note);
    }
    int32_t Count = 0;
    double Size = 0;
    bool Flag = false;
    QString Note;
};

// Stored values of each kind and what the rows read from them: nulls, numbers stored as text
// and text where a number belongs, the ends of the integer range and past them.
TEST_F(RowsTest, RowsReadEveryKindOfStoredValueAsTheColumnsTypesGiveIt)
{
    TATableBase<TKindsRow> kinds(*Db, QStringLiteral("Kinds"));
    struct TCase {
        const char *values;  // ParentIndex, Name, Priority, RowProperties, Count, Size, Flag, Note
        int32_t parent, priority, properties, count;
        double size;
        bool flag;
        QString name, note;
    };
    const TCase cases[] = {
        {"3, 'a', 2, 1, 7, 0.016, 1, 'дуб'", 3, 2, 1, 7, 0.016, true, QStringLiteral("a"), QStringLiteral("дуб")},
        {"NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL", 0, 0, 0, -1, 0, false, QString(), QString()},
        {"'4', 'c', '5', 0, '', 2, 0, 5", 4, 5, 0, -1, 2, false, QStringLiteral("c"), QStringLiteral("5")},
        {"0, 'd', 0, 0, '12', 'abc', 'x', ''", 0, 0, 0, 12, 0, false, QStringLiteral("d"), QString()},
        {"0, 'e', 0, 0, 'x', -1.5, 2, 'e'", 0, 0, 0, 0, -1.5, true, QStringLiteral("e"), QStringLiteral("e")},
        {"0, 'f', 0, 0, -2147483648, 0, 0, NULL", 0, 0, 0, INT32_MIN, 0, false, QStringLiteral("f"), QString()},
        {"0, 'g', 0, 0, 2147483647, 0, 0, NULL", 0, 0, 0, INT32_MAX, 0, false, QStringLiteral("g"), QString()},
        // Past the range: what QVariant's own conversion of the stored integer gives.
        {"0, 'h', 0, 0, 4294967298, 0, 0, NULL", 0, 0, 0, QVariant(4294967298LL).toInt(), 0, false, QStringLiteral("h"), QString()},
    };
    for (const TCase &c : cases)
        Db->Exec(QStringLiteral("INSERT INTO \"Kinds\" (\"ParentIndex\", \"Name\", \"Priority\", \"RowProperties\", \"Count\", "
                                "\"Size\", \"Flag\", \"Note\") VALUES (") +
                 QString::fromUtf8(c.values) + QLatin1Char(')'));
    // Twice: the second read finds the values of the first in its record buffer.
    for (int pass = 0; pass < 2; ++pass) {
        kinds.Load();
        ASSERT_EQ(kinds.Count(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const TCase &c = cases[i];
            const TKindsRow *r = kinds.At(int(i));
            SCOPED_TRACE(c.values);
            EXPECT_EQ(r->ParentIndex, c.parent);
            EXPECT_EQ(r->Name, c.name);
            EXPECT_EQ(r->Priority, c.priority);
            EXPECT_EQ(r->RowProperties, c.properties);
            EXPECT_EQ(r->Count, c.count);
            EXPECT_DOUBLE_EQ(r->Size, c.size);
            EXPECT_EQ(r->Flag, c.flag);
            EXPECT_EQ(r->Note, c.note);
        }
    }

    // A record read over one whose columns were typed nulls holds values, not nulls.
    const int note = kinds.Query->FieldIndex(QStringLiteral("Note"));
    ASSERT_GE(note, 0);
    ASSERT_TRUE(kinds.At(1)->RecordValues()[std::size_t(note)].isNull());
    const std::vector<QVariant> first = kinds.At(0)->RecordValues();
    ASSERT_EQ(first.size(), kinds.Query->Fields().size());
    EXPECT_FALSE(first[std::size_t(note)].isNull());
    EXPECT_EQ(first[std::size_t(note)], QVariant(QStringLiteral("дуб")));
}

}
