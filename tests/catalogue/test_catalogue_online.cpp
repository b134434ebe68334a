// The online catalogue client against a loopback HTTPS server whose certificate is made here and
// trusted by this test alone.
#include "CatalogueFixture.h"
#include "LoopbackServer.h"

#include "catalogue/OnlineCatalog.h"
#include "catalogue/TableBase.h"
#include "framework/IniFile.h"


using namespace Catalogue;
using namespace OnlineCatalog;
using namespace LoopbackTls;

namespace {

// Runs the online catalogue client against a loopback HTTPS server and checks the requests that
// arrive and what is made of the replies. The OnlineTest fixture builds a certificate, a server
// answering with numbered record ids, and a small folder tree in a database; a client installed
// through SetClient then serves the table and list calls. A test that wants other answers replaces
// Server->Reply before it makes such a call. The plain TEST cases need no server and hand
// envelopes and replies straight to the parsing functions.
class TItemRow : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Text("article", Article); }
    QString Article;
};

class TMemorySecrets : public TSecretStore {
public:
    // A name that was not stored reads as a null string, as QHash::value gives a default-made
    // value.
    QString Read(const QString &name) override { return Values.value(name); }
    bool Write(const QString &name, const QString &value) override
    {
        Values.insert(name, value);
        return true;
    }
    // Keyed by section and entry together, as in "CONNECTION/Password".
    QHash<QString, QString> Values;
};

class OnlineTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, so TearDown must
        // not rely on the members made below.
        if (!MakeCertificate(FDir.path(), Cert, Key)) GTEST_SKIP() << "openssl could not make a certificate";
        Server = std::make_unique<TLoopbackServer>(Cert, Key);
        int next = 0;
        // The counter is captured by value and lives on inside the stored lambda, so the first
        // request gets "rec-1", the second "rec-2", whatever the request holds.
        Server->Reply = [next](const TRequest &) mutable { return std::make_pair(200, Answer(QStringLiteral("rec-%1").arg(++next))); };

        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Objects.sqlite")));
        Folders = std::make_unique<TATableBase<TAFolderBase>>(*Db, QStringLiteral("catalogues"));
        Items = std::make_unique<TATableBase<TItemRow>>(*Db, QStringLiteral("products"));
        Root = Folder(nullptr, QStringLiteral("Кухни"));
        // The name holds markup characters, a CDATA end and a quote, so an upload that does not
        // escape them shows up as a changed name on the server.
        Item(Root, QStringLiteral("Шкаф <a&b]]>\""), QStringLiteral("A1"));
        Item(Root, QStringLiteral("Стол"), QString());
        Sub = Folder(Root, QStringLiteral("Верх"));
        Item(Sub, QStringLiteral("Полка"), QStringLiteral("P"));
    }
    // The client is set through a free function and would outlast the fixture, still pointing at
    // the port of a server that is gone.
    void TearDown() override { SetClient(nullptr); }
    TConnectionSettings Settings(bool trusted) const
    {
        TConnectionSettings s;
        // The port is known only once the server exists, so Settings must not be called before
        // SetUp has made it.
        s.ServerName = QStringLiteral("localhost:%1").arg(Server->Port());
        s.ClientId = QStringLiteral("shop-1");
        s.ClientKey = QStringLiteral("key-from-the-store");
        s.TimeoutMs = 20000;
        // The certificate is made for the run, so the client can accept it only when it is handed
        // over here; leaving it out gives the refusal case.
        if (trusted) s.CaCertificates << Cert;
        return s;
    }
    TAFolderBase *Folder(TAFolderBase *parent, const QString &name)
    {
        TAFolderBase *f = Folders->NewRow(parent);
        f->SetName(name);
        f->Post();
        return f;
    }
    void Item(TAFolderBase *parent, const QString &name, const QString &article)
    {
        TItemRow *i = Items->NewRow(parent);
        i->SetName(name);
        i->Article = article;
        // Article is a plain member and its assignment marks nothing, so the flag is set by hand
        // for Post to write the column.
        i->IsModified = true;
        i->Post();
    }
    QSslCertificate Cert;
    QSslKey Key;
    std::unique_ptr<TLoopbackServer> Server;
    // Declared before the tables that refer to it: members are destroyed in reverse order, and a
    // table writes its pending changes on destruction, for which the connection must still be
    // open.
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TATableBase<TAFolderBase>> Folders;
    std::unique_ptr<TATableBase<TItemRow>> Items;
    TAFolderBase *Root = nullptr, *Sub = nullptr;
};

TEST_F(OnlineTest, FolderTravelsWithItsSubtreeSignedAndUnderTheServersRecords)
{
    // Five is the root folder, its two items, the subfolder and the one item in it.
    EXPECT_EQ(TDBATableBase::CountOnlineUpload(Root, Items.get(), Folders.get()), 5);
    EXPECT_EQ(TDBATableBase::CountOnlineUpload(Items->At(0), Items.get(), Folders.get()), 1); // not "catalogues"
    SetClient(std::make_unique<TOnlineCatalogClient>(Settings(true)));
    QStringList failures;
    Folders->UploadToOnlineCatalog(Root, QStringLiteral("section"), Items.get(), Folders.get(),
                                   [&](const QString &e) { failures << e; });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // Stops the test here on a wrong count, since the loop below indexes five requests.
    ASSERT_EQ(Server->Requests.size(), 5u);
    // Each folder's reply id becomes the catalogue id of what lies in it. The root goes under
    // "section" and gets rec-1; its two items use up rec-2 and rec-3; the subfolder, sent fourth
    // under rec-1, gets rec-4, which its shelf then names.
    struct {
        const char *table, *catalog, *name;
    } expected[] = {
        {"catalogues", "section", "Кухни"},      {"products", "rec-1", "Шкаф <a&b]]>\""}, {"products", "rec-1", "Стол"},
        {"catalogues", "rec-1", "Верх"},         {"products", "rec-4", "Полка"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const TRequest &r = Server->Requests[i];
        EXPECT_EQ(r.Value(QStringLiteral("table")), QString::fromUtf8(expected[i].table)) << i;
        EXPECT_EQ(r.Value(QStringLiteral("catalogid")), QString::fromUtf8(expected[i].catalog)) << i;
        EXPECT_EQ(r.Value(QStringLiteral("field"), QStringLiteral("Name")), QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(r.Header("clientid"), "shop-1");
        // Computed again from the timestamp and body that arrived, so a body changed after signing
        // would not match.
        EXPECT_EQ(r.Header("hash"), RequestHash(QStringLiteral("shop-1"), QStringLiteral("key-from-the-store"),
                                                r.Header("timestamp").toLongLong(), r.Body));
        EXPECT_TRUE(r.Head.startsWith("POST /nk3d_catalog/soap.php ")) << r.Head.left(40).toStdString();
        EXPECT_EQ(r.Header("soapaction"), "\"urn:onlinecatalog#saveafolderbase\"");
        // The key takes part only in the hash and must not travel as text.
        EXPECT_FALSE(r.Body.contains("key-from-the-store"));
    }
}

TEST_F(OnlineTest, FailedRowIsReportedAndItsSubtreeIsNotSent)
{
    int next = 0;
    // The counter is captured by reference here, so no request may reach the server after the test
    // body has ended.
    Server->Reply = [&](const TRequest &r) {
        ++next;
        if (r.Value(QStringLiteral("field"), QStringLiteral("Name")) == QStringLiteral("Верх")) return std::make_pair(500, Fault("раздел закрыт"));
        // Status 200 with unfinished XML: a row counts as sent only when its reply can be read
        // too.
        if (r.Value(QStringLiteral("field"), QStringLiteral("Name")) == QStringLiteral("Стол")) return std::make_pair(200, QByteArray("<broken"));
        return std::make_pair(200, Answer(QStringLiteral("rec-%1").arg(next)));
    };
    SetClient(std::make_unique<TOnlineCatalogClient>(Settings(true)));
    QStringList failures;
    Folders->UploadToOnlineCatalog(Root, QStringLiteral("section"), Items.get(), Folders.get(),
                                   [&](const QString &e) { failures << e; });
    EXPECT_EQ(Server->Requests.size(), 4u); // "Полка" below the refused folder is not sent
    // Items go before subfolders, so the broken reply fails first and the refused folder second.
    // The first text comes from reading the reply and is only checked for being there; the second
    // is the server's own fault text.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_FALSE(failures[0].isEmpty());
    EXPECT_EQ(failures[1], QStringLiteral("раздел закрыт"));
}

TEST_F(OnlineTest, ServerWithAnUntrustedCertificateGetsNothing)
{
    TOnlineCatalogClient client(Settings(false));
    QString id;
    TDataSet &record = *Folders->Query;
    // The record is the table's own query, held by reference, so the row has to be found before
    // the query is handed to the client.
    ASSERT_TRUE(Root->Find());
    EXPECT_FALSE(client.SaveAFolderBase(record, {QStringLiteral("catalogues"), QString()}, id));
    EXPECT_FALSE(client.LastError().isEmpty());
    // The handshake must fail before anything is sent: a request seen here would mean that row
    // data left for a server the client does not trust.
    EXPECT_TRUE(Server->Requests.empty());
}

TEST_F(OnlineTest, PasswordLeavesTheIniForTheSecretStore)
{
    const QString ini = File(QStringLiteral("settings.ini"));
    {
        // The inner scope destroys the writer before Load opens the same file.
        TIniFile f(ini);
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("ServerName"), QStringLiteral("catalog.example"));
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("Password"), QStringLiteral("s3cret"));
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("ClientId"), QStringLiteral("shop-1"));
    }
    TMemorySecrets secrets;
    // The key is put in the store only and not in the ini, so the loaded value can have no other
    // source.
    secrets.Values.insert(QStringLiteral("CONNECTION/ClientKey"), QStringLiteral("k"));
    const TConnectionSettings s = TConnectionSettings::Load(ini, secrets);
    EXPECT_EQ(s.ServerName, QStringLiteral("catalog.example"));
    EXPECT_EQ(s.Password, QStringLiteral("s3cret"));
    EXPECT_EQ(s.ClientKey, QStringLiteral("k"));
    EXPECT_EQ(secrets.Values.value(QStringLiteral("CONNECTION/Password")), QStringLiteral("s3cret"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so the password must be gone from the file under whatever key or
    // section.
    EXPECT_FALSE(f.readAll().contains("s3cret"));
    // Read again: from the store.
    EXPECT_EQ(TConnectionSettings::Load(ini, secrets).Password, QStringLiteral("s3cret"));
}

TEST(OnlineEnvelope, OutsideTextStaysText)
{
    // Holds a closing tag, an opening tag, a ready-made entity, a CDATA end, a control character
    // and half a surrogate pair. The last two cannot stand in XML 1.0, so each comes back as
    // U+FFFD; the rest must return letter for letter, "&amp;" included.
    const QString nasty = QStringLiteral("</name><x>&amp;]]>\x01\xD800");
    const QByteArray env = SaveAFolderBaseEnvelope({nasty, nasty}, {{nasty, 24, nasty}});
    QString fault;
    EXPECT_EQ(ReplyValues(env, QStringLiteral("table"), &fault), QStringList{QStringLiteral("</name><x>&amp;]]>\uFFFD\uFFFD")});
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    // The "<x>" inside the text must not have become an element.
    EXPECT_EQ(ReplyValues(env, QStringLiteral("x"), nullptr), QStringList());
    ReplyValues("<a><b>", QStringLiteral("b"), &fault);
    EXPECT_FALSE(fault.isEmpty());
}

}

namespace {

TEST_F(OnlineTest, CatalogListAddsTheMissingCataloguesOnce)
{
    Server->Reply = [](const TRequest &) {
        return std::make_pair(200, CatalogListAnswer({{QStringLiteral("g1"), QStringLiteral("КУХНИ")},
                                                      {QStringLiteral("g2"), QStringLiteral("Спальни")},
                                                      {QStringLiteral("g3"), QStringLiteral("спальни")},
                                                      {QStringLiteral("g4"), QStringLiteral("  ")},
                                                      {QStringLiteral("g5"), QStringLiteral("Детские <&>")}}));
    };
    SetClient(std::make_unique<TOnlineCatalogClient>(Settings(true)));
    std::vector<TOnlineCatalogEntry> list;
    ASSERT_TRUE(OnlineCatalogLoadCatalogList(QString(), 0, &list)) << OnlineCatalogLastError().toStdString();
    ASSERT_EQ(Server->Requests.size(), 1u);
    const TRequest &r = Server->Requests[0];
    EXPECT_EQ(r.Header("soapaction"), "\"urn:onlinecatalog#loadcataloglist\"");
    EXPECT_EQ(r.Value(QStringLiteral("parentid")), QStringLiteral("0"));
    EXPECT_EQ(r.Value(QStringLiteral("catalogid")), QString());
    // The reply is passed on whole, with the blank name and the repeated one; sorting those out is
    // left to AddOnlineCatalogs.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4].Id, QStringLiteral("g5"));
    EXPECT_EQ(list[4].Name, QStringLiteral("Детские <&>"));

    // "Кухни" is here in another case; "Спальни" comes twice; a blank name is no catalogue.
    const std::vector<TAFolderBase *> added = Folders->AddOnlineCatalogs(nullptr, list);
    // Of five entries, "КУХНИ" matches the root folder, "спальни" repeats the entry before it and
    // the blank one is dropped, which leaves two. The first spelling in the list is the one kept.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->GetName(), QStringLiteral("Спальни"));
    EXPECT_EQ(added[1]->GetName(), QStringLiteral("Детские <&>"));
    for (TAFolderBase *row : added) EXPECT_EQ(row->ParentIndex, 0);
    EXPECT_TRUE(Folders->AddOnlineCatalogs(nullptr, list).empty());

    // Under a folder, only its own children count: "Кухни" is new there.
    const std::vector<TAFolderBase *> below =
        Folders->AddOnlineCatalogs(Root, {{QStringLiteral("a"), QStringLiteral("верх")}, {QStringLiteral("b"), QStringLiteral("Кухни")}});
    // "верх" matches the subfolder "Верх" already there, so one row is added.
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->ParentIndex, Root->Index);
    // The rows reach the database.
    TDbConnection again(File(QStringLiteral("Objects.sqlite")));
    // Loads through a second connection, so only rows already written to the file can be found.
    TATableBase<TAFolderBase> reread(again, QStringLiteral("catalogues"));
    reread.Load();
    EXPECT_NE(reread.FindByName(QStringLiteral("Детские <&>")), nullptr);
}

TEST(OnlineCatalogReply, OnlyAWholeReplyGivesCatalogues)
{
    const QByteArray whole = CatalogListAnswer({{QStringLiteral("1"), QStringLiteral("A")}, {QStringLiteral("2"), QStringLiteral("B")}});
    // The cut keeps the ten characters of the first "</catalog>", so one catalogue is complete
    // when the text ends; even so the result is an empty list and a fault.
    struct {
        const char *what;
        QByteArray reply;
        int count;
        bool fault;
    } cases[] = {
        {"whole", whole, 2, false},
        {"cut short", whole.left(whole.indexOf("</catalog>") + 10), 0, true},
        {"fault", Fault("нет доступа"), 0, true},
        {"names outside a catalogue", "<r><name>x</name><catalog><id>1</id></catalog></r>", 1, false},
        {"not XML", "HTTP error page", 0, true},
    };
    for (const auto &c : cases) {
        QString fault;
        const std::vector<TOnlineCatalogEntry> list = ReplyCatalogs(c.reply, &fault);
        EXPECT_EQ(static_cast<int>(list.size()), c.count) << c.what;
        EXPECT_EQ(!fault.isEmpty(), c.fault) << c.what;
        // The one case with a single entry has its name outside the catalogue, and that name must
        // not be taken for the entry's own.
        if (c.count == 1) {
            EXPECT_TRUE(list[0].Name.isEmpty()) << c.what;
        }
    }
}

}
