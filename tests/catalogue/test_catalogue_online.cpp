// The online catalogue client against a loopback HTTPS server whose certificate is made here and
// trusted by this test alone.
#include "CatalogueFixture.h"

#include "catalogue/OnlineCatalog.h"
#include "catalogue/TableBase.h"
#include "framework/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QXmlStreamReader>

using namespace Catalogue;
using namespace OnlineCatalog;

namespace {

class TItemRow : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Text("article", Article); }
    QString Article;
};

struct TRequest {
    QByteArray Head, Body;
    QByteArray Header(const QByteArray &name) const
    {
        for (const QByteArray &line : Head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // The text of the first element of that name, or of the field of that name.
    QString Value(const QString &element, const QString &field = QString()) const
    {
        QXmlStreamReader r(Body);
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element &&
                (field.isEmpty() || r.attributes().value(QStringLiteral("name")) == field))
                return r.readElementText();
        return QStringLiteral("<none>");
    }
};

// Answers each request through `Reply` (status and body).
class TLoopbackServer {
public:
    TLoopbackServer(const QSslCertificate &cert, const QSslKey &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(cert);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        FServer.setSslConfiguration(tls);
        QObject::connect(&FServer, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) Serve(s);
        });
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
    }
    quint16 Port() const { return FServer.serverPort(); }
    std::vector<TRequest> Requests;
    std::function<std::pair<int, QByteArray>(const TRequest &)> Reply;

private:
    void Serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            TRequest r;
            r.Head = buffer->left(end);
            const int length = r.Header("content-length").toInt();
            if (buffer->size() < end + 4 + length) return;
            r.Body = buffer->mid(end + 4, length);
            buffer->clear();
            Requests.push_back(r);
            const auto [status, body] = Reply(r);
            socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
    QSslServer FServer;
};

QByteArray Answer(const QString &recordId)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<saveafolderbaseResponse xmlns=\"urn:onlinecatalog\"><recordid>" + recordId.toUtf8() +
           "</recordid></saveafolderbaseResponse></soap:Body></soap:Envelope>";
}
QByteArray Fault(const QByteArray &text)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + text +
           "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

class TMemorySecrets : public TSecretStore {
public:
    QString Read(const QString &name) override { return Values.value(name); }
    bool Write(const QString &name, const QString &value) override
    {
        Values.insert(name, value);
        return true;
    }
    QHash<QString, QString> Values;
};

class OnlineTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        const QString key = File(QStringLiteral("key.pem")), cert = File(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl could not make a certificate";
        QFile c(cert), k(key);
        ASSERT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
        Cert = QSslCertificate(c.readAll());
        Key = QSslKey(k.readAll(), QSsl::Rsa);
        Server = std::make_unique<TLoopbackServer>(Cert, Key);
        int next = 0;
        Server->Reply = [next](const TRequest &) mutable { return std::make_pair(200, Answer(QStringLiteral("rec-%1").arg(++next))); };

        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Objects.sqlite")));
        Folders = std::make_unique<TATableBase<TAFolderBase>>(*Db, QStringLiteral("catalogues"));
        Items = std::make_unique<TATableBase<TItemRow>>(*Db, QStringLiteral("products"));
        Root = Folder(nullptr, QStringLiteral("Кухни"));
        Item(Root, QStringLiteral("Шкаф <a&b]]>\""), QStringLiteral("A1"));
        Item(Root, QStringLiteral("Стол"), QString());
        Sub = Folder(Root, QStringLiteral("Верх"));
        Item(Sub, QStringLiteral("Полка"), QStringLiteral("P"));
    }
    void TearDown() override { SetClient(nullptr); }
    TConnectionSettings Settings(bool trusted) const
    {
        TConnectionSettings s;
        s.ServerName = QStringLiteral("localhost:%1").arg(Server->Port());
        s.ClientId = QStringLiteral("shop-1");
        s.ClientKey = QStringLiteral("key-from-the-store");
        s.TimeoutMs = 20000;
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
        i->IsModified = true;
        i->Post();
    }
    QSslCertificate Cert;
    QSslKey Key;
    std::unique_ptr<TLoopbackServer> Server;
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TATableBase<TAFolderBase>> Folders;
    std::unique_ptr<TATableBase<TItemRow>> Items;
    TAFolderBase *Root = nullptr, *Sub = nullptr;
};

TEST_F(OnlineTest, FolderTravelsWithItsSubtreeSignedAndUnderTheServersRecords)
{
    EXPECT_EQ(TDBATableBase::CountOnlineUpload(Root, Items.get(), Folders.get()), 5);
    EXPECT_EQ(TDBATableBase::CountOnlineUpload(Items->At(0), Items.get(), Folders.get()), 1); // not "catalogues"
    SetClient(std::make_unique<TOnlineCatalogClient>(Settings(true)));
    QStringList failures;
    Folders->UploadToOnlineCatalog(Root, QStringLiteral("section"), Items.get(), Folders.get(),
                                   [&](const QString &e) { failures << e; });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Server->Requests.size(), 5u);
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
        EXPECT_EQ(r.Header("hash"), RequestHash(QStringLiteral("shop-1"), QStringLiteral("key-from-the-store"),
                                                r.Header("timestamp").toLongLong(), r.Body));
        EXPECT_TRUE(r.Head.startsWith("POST /nk3d_catalog/soap.php ")) << r.Head.left(40).toStdString();
        EXPECT_EQ(r.Header("soapaction"), "\"urn:onlinecatalog#saveafolderbase\"");
        EXPECT_FALSE(r.Body.contains("key-from-the-store"));
    }
}

TEST_F(OnlineTest, FailedRowIsReportedAndItsSubtreeIsNotSent)
{
    int next = 0;
    Server->Reply = [&](const TRequest &r) {
        ++next;
        if (r.Value(QStringLiteral("field"), QStringLiteral("Name")) == QStringLiteral("Верх")) return std::make_pair(500, Fault("раздел закрыт"));
        if (r.Value(QStringLiteral("field"), QStringLiteral("Name")) == QStringLiteral("Стол")) return std::make_pair(200, QByteArray("<broken"));
        return std::make_pair(200, Answer(QStringLiteral("rec-%1").arg(next)));
    };
    SetClient(std::make_unique<TOnlineCatalogClient>(Settings(true)));
    QStringList failures;
    Folders->UploadToOnlineCatalog(Root, QStringLiteral("section"), Items.get(), Folders.get(),
                                   [&](const QString &e) { failures << e; });
    EXPECT_EQ(Server->Requests.size(), 4u); // "Полка" below the refused folder is not sent
    ASSERT_EQ(failures.size(), 2);
    EXPECT_FALSE(failures[0].isEmpty());
    EXPECT_EQ(failures[1], QStringLiteral("раздел закрыт"));
}

TEST_F(OnlineTest, ServerWithAnUntrustedCertificateGetsNothing)
{
    TOnlineCatalogClient client(Settings(false));
    QString id;
    TDataSet &record = *Folders->Query;
    ASSERT_TRUE(Root->Find());
    EXPECT_FALSE(client.SaveAFolderBase(record, {QStringLiteral("catalogues"), QString()}, id));
    EXPECT_FALSE(client.LastError().isEmpty());
    EXPECT_TRUE(Server->Requests.empty());
}

TEST_F(OnlineTest, PasswordLeavesTheIniForTheSecretStore)
{
    const QString ini = File(QStringLiteral("settings.ini"));
    {
        TIniFile f(ini);
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("ServerName"), QStringLiteral("catalog.example"));
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("Password"), QStringLiteral("s3cret"));
        f.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("ClientId"), QStringLiteral("shop-1"));
    }
    TMemorySecrets secrets;
    secrets.Values.insert(QStringLiteral("CONNECTION/ClientKey"), QStringLiteral("k"));
    const TConnectionSettings s = TConnectionSettings::Load(ini, secrets);
    EXPECT_EQ(s.ServerName, QStringLiteral("catalog.example"));
    EXPECT_EQ(s.Password, QStringLiteral("s3cret"));
    EXPECT_EQ(s.ClientKey, QStringLiteral("k"));
    EXPECT_EQ(secrets.Values.value(QStringLiteral("CONNECTION/Password")), QStringLiteral("s3cret"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("s3cret"));
    // Read again: from the store.
    EXPECT_EQ(TConnectionSettings::Load(ini, secrets).Password, QStringLiteral("s3cret"));
}

TEST(OnlineEnvelope, OutsideTextStaysText)
{
    const QString nasty = QStringLiteral("</name><x>&amp;]]>\x01\xD800");
    const QByteArray env = SaveAFolderBaseEnvelope({nasty, nasty}, {{nasty, 24, nasty}});
    QString fault;
    EXPECT_EQ(ReplyValues(env, QStringLiteral("table"), &fault), QStringList{QStringLiteral("</name><x>&amp;]]>\uFFFD\uFFFD")});
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    EXPECT_EQ(ReplyValues(env, QStringLiteral("x"), nullptr), QStringList());
    ReplyValues("<a><b>", QStringLiteral("b"), &fault);
    EXPECT_FALSE(fault.isEmpty());
}

}
