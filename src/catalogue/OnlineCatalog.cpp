/*
 * Turns catalogue rows and list queries into SOAP envelopes, posts them over HTTPS and reads the
 * answers back. Both client calls take one path: an envelope builder makes the body, Post signs
 * and sends it, and a reply reader picks out the values or the fault text. The settings and
 * secrets are loaded when the shared client is first asked for, and the free functions at the end
 * go through that client. The calls block, waiting in a nested event loop for the network. A
 * failed call returns false and leaves its reason in FLastError, which the next request clears.
 */
#include "catalogue/OnlineCatalog.h"

#include "catalogue/DataSet.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <qt6keychain/keychain.h>

namespace OnlineCatalog {

namespace {
const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kServiceNs = QStringLiteral("urn:onlinecatalog");
const QString kKeychainService = QStringLiteral("nk3d");

// XML 1.0 cannot carry every character: the ones it cannot are sent as U+FFFD.
QString XmlSafe(const QString &text)
{
    // Works on UTF-16 units and replaces one for one, so the length stays: "a", 0x01, "b" becomes
    // "a", U+FFFD, "b".
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        // Both halves of a proper pair are kept and stepped over together. A high surrogate at the
        // very end, or one without its low half, falls through to the test below and is replaced.
        const bool surrogatePair = QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate();
        if (surrogatePair) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            out[i] = QChar(0xFFFD);
    }
    return out;
}

// The body callback writes the parameters inside the operation element. It must close what it
// opens, since the three end calls after it are counted for the operation, Body and Envelope.
QByteArray Envelope(const QString &operation, const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument();
    // Declared before the first start element, both prefixes land on Envelope and the elements
    // below reuse them.
    w.writeNamespace(kSoapNs, QStringLiteral("soap"));
    w.writeNamespace(kServiceNs, QStringLiteral("oc"));
    w.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    w.writeStartElement(kSoapNs, QStringLiteral("Body"));
    w.writeStartElement(kServiceNs, operation);
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// The writer escapes markup such as "<" itself; XmlSafe is for characters that no escape can carry
// in XML 1.0.
void TextElement(QXmlStreamWriter &w, const QString &name, const QString &text) { w.writeTextElement(name, XmlSafe(text)); }

// The secrets: the desktop store, else what the user gave this run.
class TDesktopSecretStore : public TSecretStore {
public:
    explicit TDesktopSecretStore(std::function<QString(const QString &)> ask) : FAsk(std::move(ask)) {}
    QString Read(const QString &name) override
    {
        // Memory comes first and holds empty answers too, so a secret that nobody could give is
        // not looked up or asked for again.
        if (FMemory.contains(name)) return FMemory.value(name);
        QString value;
        if (FStoreWorks) {
            QKeychain::ReadPasswordJob job(kKeychainService);
            // The job lives on the stack, so it must not delete itself when it finishes; the same
            // holds in Write.
            job.setAutoDelete(false);
            job.setKey(name);
            // A missing entry still means a working store. Another error switches the store off
            // for the life of this object, and later reads go straight to FAsk.
            if (Run(job)) value = job.textData();
            else if (job.error() != QKeychain::EntryNotFound) FStoreWorks = false;
        }
        if (value.isEmpty() && FAsk) value = FAsk(name);
        FMemory.insert(name, value);
        return value;
    }
    bool Write(const QString &name, const QString &value) override
    {
        // Remembered before the store is tried, so Read gives this value even when the store
        // refuses it. The result tells only whether the value will outlast the run.
        FMemory.insert(name, value);
        if (!FStoreWorks) return false;
        QKeychain::WritePasswordJob job(kKeychainService);
        job.setAutoDelete(false);
        job.setKey(name);
        job.setTextData(value);
        if (Run(job)) return true;
        FStoreWorks = false;
        return false;
    }

private:
    // Makes the asynchronous job a blocking call. Qt events are delivered while it waits, so other
    // code can run before it returns.
    static bool Run(QKeychain::Job &job)
    {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        return job.error() == QKeychain::NoError;
    }
    std::function<QString(const QString &)> FAsk;
    QHash<QString, QString> FMemory;
    // Goes from true to false and never back.
    bool FStoreWorks = true;
};

// The one place that holds the shared client, reached by both Client and SetClient. It is empty
// until one of them fills it.
std::unique_ptr<TOnlineCatalogClient> &ClientSlot()
{
    static std::unique_ptr<TOnlineCatalogClient> client;
    return client;
}
}

std::unique_ptr<TSecretStore> MakeDesktopSecretStore(std::function<QString(const QString &)> ask)
{
    return std::make_unique<TDesktopSecretStore>(std::move(ask));
}

TConnectionSettings TConnectionSettings::Load(const QString &iniFile, TSecretStore &secrets)
{
    const QString section = QStringLiteral("CONNECTION");
    TIniFile ini(iniFile);
    // Path, TimeoutMs and CaCertificates are not read from the ini and keep their defaults.
    TConnectionSettings s;
    s.ServerName = ini.ReadString(section, QStringLiteral("ServerName"), QString());
    s.IsProxy = ini.ReadBool(section, QStringLiteral("IsProxy"), false);
    s.ProxyName = ini.ReadString(section, QStringLiteral("ProxyName"), QString());
    s.ProxyPort = ini.ReadInteger(section, QStringLiteral("ProxyPort"), 0);
    s.IsLogin = ini.ReadBool(section, QStringLiteral("IsLogin"), false);
    s.Login = ini.ReadString(section, QStringLiteral("Login"), QString());
    s.ClientId = ini.ReadString(section, QStringLiteral("ClientId"), QString());
    // The key is deleted only after the store has accepted the password; deleting it earlier would
    // lose the password for the next run if the store refused.
    const QString clear = ini.ReadString(section, QStringLiteral("Password"), QString());
    if (!clear.isEmpty() && secrets.Write(QStringLiteral("CONNECTION/Password"), clear))
        ini.DeleteKey(section, QStringLiteral("Password"));
    // A password found in the ini wins over the stored one, so this run has it even when the store
    // did not take it.
    s.Password = clear.isEmpty() ? secrets.Read(QStringLiteral("CONNECTION/Password")) : clear;
    s.ClientKey = secrets.Read(QStringLiteral("CONNECTION/ClientKey"));
    return s;
}

// The fields go out in the order of the vector; an empty vector still gives an empty "fields"
// element.
QByteArray SaveAFolderBaseEnvelope(const TDBATableBaseSchema &schema, const std::vector<TSoapField> &fields)
{
    return Envelope(QStringLiteral("saveafolderbase"), [&](QXmlStreamWriter &w) {
        TextElement(w, QStringLiteral("table"), schema.TableName);
        TextElement(w, QStringLiteral("catalogid"), schema.CatalogId);
        w.writeStartElement(QStringLiteral("fields"));
        for (const TSoapField &f : fields) {
            w.writeStartElement(QStringLiteral("field"));
            w.writeAttribute(QStringLiteral("name"), XmlSafe(f.Name));
            w.writeAttribute(QStringLiteral("type"), QString::number(f.Type));
            w.writeCharacters(XmlSafe(f.Value));
            w.writeEndElement();
        }
        w.writeEndElement();
    });
}

QByteArray LoadCatalogListEnvelope(const QString &catalogId, int32_t parentKey)
{
    return Envelope(QStringLiteral("loadcataloglist"), [&](QXmlStreamWriter &w) {
        TextElement(w, QStringLiteral("catalogid"), catalogId);
        TextElement(w, QStringLiteral("parentid"), QString::number(parentKey));
    });
}

// Names are compared without their prefix, so "oc:recordid" and "recordid" both match. Values read
// before a parse error stay in the list, which is why a caller looks at the fault first.
QStringList ReplyValues(const QByteArray &reply, const QString &element, QString *fault)
{
    QStringList values;
    QXmlStreamReader r(reply);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        // Reading the text consumes the element up to its end tag, child elements included, so a
        // match nested inside another is not listed on its own.
        if (r.name() == element) values << r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (fault && r.name() == QLatin1String("faultstring")) *fault = r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (r.hasError() && fault && fault->isEmpty())
        *fault = TranslateText("Ответ сервера не разобран: ") + r.errorString();
    return values;
}

std::vector<TOnlineCatalogEntry> ReplyCatalogs(const QByteArray &reply, QString *fault)
{
    std::vector<TOnlineCatalogEntry> list;
    QXmlStreamReader r(reply);
    // Set only between the start and end of a "catalog" element, so an "id" or "name" elsewhere in
    // the reply is ignored. It points into the vector and is renewed at each emplace_back, which
    // may move the entries.
    TOnlineCatalogEntry *entry = nullptr;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("catalog")) entry = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        if (r.name() == QLatin1String("catalog")) entry = &list.emplace_back();
        else if (entry && r.name() == QLatin1String("id")) entry->Id = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (entry && r.name() == QLatin1String("name")) entry->Name = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (fault && r.name() == QLatin1String("faultstring")) *fault = r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (r.hasError()) {
        // A reply cut short lists nothing: half a list would look like the whole one.
        list.clear();
        // A fault text the server gave is kept in preference to the parse error.
        if (fault && fault->isEmpty()) *fault = TranslateText("Ответ сервера не разобран: ") + r.errorString();
    }
    return list;
}

// The digest depends on the order of the four parts and on their text forms. The time must be the
// same decimal text as in the "timestamp" header. The result is 32 hex characters.
QByteArray RequestHash(const QString &clientId, const QString &clientKey, qint64 timestamp, const QByteArray &body)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(clientId.toUtf8());
    md5.addData(clientKey.toUtf8());
    md5.addData(QByteArray::number(timestamp));
    md5.addData(body.toBase64());
    return md5.result().toHex();
}

// True means that an answer came, not that the server agreed: a fault with status 500 also returns
// true, so the caller must look for a fault in the reply.
bool TOnlineCatalogClient::Post(const QString &action, const QByteArray &body, QByteArray &reply)
{
    FLastError.clear();
    if (FSettings.ServerName.isEmpty()) {
        FLastError = TranslateText("Не задан сервер Online каталога");
        return false;
    }
    QNetworkAccessManager manager;
    if (FSettings.IsProxy) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, FSettings.ProxyName, static_cast<quint16>(FSettings.ProxyPort));
        // This login is for the proxy alone; the catalogue server gets the client identifier and
        // the hash instead.
        if (FSettings.IsLogin) {
            proxy.setUser(FSettings.Login);
            proxy.setPassword(FSettings.Password);
        }
        manager.setProxy(proxy);
    }
    // The address is joined as plain text, so ServerName may carry a port, as in "host:8443", and
    // Path has to begin with a slash.
    QNetworkRequest request(QUrl(QStringLiteral("https://") + FSettings.ServerName + FSettings.Path));
    // The server's certificate is checked against the system's authorities and the extra ones;
    // a failed check ends the request.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FSettings.CaCertificates.isEmpty()) tls.addCaCertificates(FSettings.CaCertificates);
    request.setSslConfiguration(tls);
    // Read once for both the header and the hash; two readings could fall in different seconds and
    // the digest would not match the time sent.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    // SOAP 1.1 wants the action in quotes: for "loadcataloglist" the value is
    // "urn:onlinecatalog#loadcataloglist", quotes included.
    request.setRawHeader("SOAPAction", "\"" + kServiceNs.toUtf8() + "#" + action.toUtf8() + "\"");
    request.setRawHeader("clientid", FSettings.ClientId.toUtf8());
    request.setRawHeader("timestamp", QByteArray::number(now));
    request.setRawHeader("hash", RequestHash(FSettings.ClientId, FSettings.ClientKey, now, body));
    // A stalled transfer is aborted after this time, which also emits finished and so ends the
    // wait below.
    request.setTransferTimeout(FSettings.TimeoutMs);

    QNetworkReply *answer = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // have nothing to end it.
    if (!answer->isFinished()) loop.exec();
    reply = answer->readAll();
    // The status is 0 when no HTTP answer arrived, as after a refused connection, so such errors
    // take the failure branch below. All that is needed is copied out before the reply is deleted.
    const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = answer->error();
    const QString errorText = answer->errorString();
    delete answer;
    // A SOAP fault comes with status 500 and says why.
    if (error != QNetworkReply::NoError && status != 500) {
        FLastError = errorText;
        return false;
    }
    return true;
}

// Sends each column as text and sets recordId only on success.
bool TOnlineCatalogClient::SaveAFolderBase(Catalogue::TDataSet &record, const TDBATableBaseSchema &schema, QString &recordId)
{
    std::vector<TSoapField> fields;
    for (std::size_t i = 0; i < record.Fields().size(); ++i) {
        const Catalogue::TFieldDef &def = record.Fields()[i];
        const QVariant &v = record.ValueRef(static_cast<int>(i));
        QString text;
        // Blobs would not survive as plain text. Floats get 17 significant digits, enough to
        // restore the same double: 0.1 travels as 0.10000000000000001.
        if (def.Type == Catalogue::ftBlob) text = QString::fromLatin1(v.toByteArray().toBase64());
        else if (def.Type == Catalogue::ftFloat) text = QString::number(v.toDouble(), 'g', 17);
        else text = v.toString();
        fields.push_back({def.Name, def.Type, text});
    }
    QByteArray reply;
    if (!Post(QStringLiteral("saveafolderbase"), SaveAFolderBaseEnvelope(schema, fields), reply)) return false;
    QString fault;
    const QStringList ids = ReplyValues(reply, QStringLiteral("recordid"), &fault);
    // An answer without an identifier counts as a failure, because the upload of a subtree uses it
    // as the section for the children.
    if (!fault.isEmpty() || ids.isEmpty() || ids.front().isEmpty()) {
        FLastError = fault.isEmpty() ? TranslateText("Сервер не вернул номер записи") : fault;
        return false;
    }
    recordId = ids.front();
    return true;
}

// The caller's list is replaced only on success, and may be null. An answer with no catalogues and
// no fault is a success with an empty list.
bool TOnlineCatalogClient::LoadCatalogList(const QString &catalogId, int32_t parentKey, std::vector<TOnlineCatalogEntry> *list)
{
    QByteArray reply;
    if (!Post(QStringLiteral("loadcataloglist"), LoadCatalogListEnvelope(catalogId, parentKey), reply)) return false;
    QString fault;
    std::vector<TOnlineCatalogEntry> catalogs = ReplyCatalogs(reply, &fault);
    if (!fault.isEmpty()) {
        FLastError = fault;
        return false;
    }
    if (list) *list = std::move(catalogs);
    return true;
}

// The reference holds until SetClient replaces the client. After SetClient with a null pointer the
// next call builds one from the settings again.
TOnlineCatalogClient &Client()
{
    std::unique_ptr<TOnlineCatalogClient> &slot = ClientSlot();
    if (!slot) {
        // No user to ask from here: a secret the store lacks stays empty.
        auto secrets = MakeDesktopSecretStore({});
        // Without a program folder the client gets default settings, whose empty ServerName makes
        // Post refuse each request with a message.
        const QString ini = Paths::ProgramFolder().isEmpty() ? QString() : Paths::Join(QStringLiteral("\\settings.ini"));
        slot = std::make_unique<TOnlineCatalogClient>(ini.isEmpty() ? TConnectionSettings{} : TConnectionSettings::Load(ini, *secrets));
    }
    return *slot;
}

void SetClient(std::unique_ptr<TOnlineCatalogClient> client) { ClientSlot() = std::move(client); }

bool OnlineCatalogSaveAFolderBase(Catalogue::TDataSet &record, const TDBATableBaseSchema &schema, QString &recordId)
{
    return Client().SaveAFolderBase(record, schema, recordId);
}

// Returns a copy, so the text outlasts the next request, which clears the client's own.
QString OnlineCatalogLastError() { return Client().LastError(); }

bool OnlineCatalogLoadCatalogList(const QString &catalogId, int32_t parentKey, std::vector<TOnlineCatalogEntry> *list)
{
    return Client().LoadCatalogList(catalogId, parentKey, list);
}

}
