#pragma once
// The client of the online catalogue: catalogue rows sent as SOAP 1.1 requests over HTTPS to the
// maker's server, each signed with the client identifier, the time and a digest made with the
// client key. Certificates are always checked; the password and the client key never sit in
// settings.ini in clear (TSecretStore).
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace Catalogue {
class TDataSet;
}

namespace OnlineCatalog {

// The metadata of one upload: the table's name and the catalogue section the row goes into.
struct TDBATableBaseSchema {
    QString TableName;
    QString CatalogId;
};

// Secrets of the connection: kept in the desktop's secret store; where none runs, asked once per
// run and held in memory only.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // The secret of that name; empty when there is none.
    virtual QString Read(const QString &name) = 0;
    virtual bool Write(const QString &name, const QString &value) = 0;
};
// The desktop secret store (qtkeychain), with the fallback above; `ask` is called at most once
// per name and run when the store has nothing (it may answer empty).
std::unique_ptr<TSecretStore> MakeDesktopSecretStore(std::function<QString(const QString &name)> ask);

struct TConnectionSettings {
    QString ServerName;            // host[:port]
    QString Path = QStringLiteral("/nk3d_catalog/soap.php");
    bool IsProxy = false;
    QString ProxyName;
    int ProxyPort = 0;
    bool IsLogin = false;
    QString Login;
    QString Password;              // from the secret store, never from the ini
    QString ClientId;
    QString ClientKey;             // from the secret store
    int TimeoutMs = 30000;
    // Extra trusted authorities besides the system's (a test's own, a company's own).
    QList<QSslCertificate> CaCertificates;

    // [CONNECTION] of settings.ini and the two secrets. A clear-text Password left in the ini by
    // an older version is moved into the store and removed from the file once stored.
    static TConnectionSettings Load(const QString &iniFile, TSecretStore &secrets);
};

// One catalogue of the server's catalogue list.
struct TOnlineCatalogEntry {
    QString Id;
    QString Name;
};

// One field of a record as it travels: column name, value type (the row-block type byte) and text.
struct TSoapField {
    QString Name;
    int Type = 0;
    QString Value; // blobs in Base64
};

// The request and reply texts, built and read with Qt's XML stream classes only.
QByteArray SaveAFolderBaseEnvelope(const TDBATableBaseSchema &schema, const std::vector<TSoapField> &fields);
QByteArray LoadCatalogListEnvelope(const QString &catalogId, int32_t parentKey);
// The values of the reply's elements of that local name, in order; a SOAP fault becomes `fault`.
QStringList ReplyValues(const QByteArray &reply, const QString &element, QString *fault);
// The catalogues of a "loadcataloglist" reply: each "catalog" element with its "id" and "name".
std::vector<TOnlineCatalogEntry> ReplyCatalogs(const QByteArray &reply, QString *fault);
// The signature header: MD5 (hex) over client id, client key, time and the Base64 of the body.
QByteArray RequestHash(const QString &clientId, const QString &clientKey, qint64 timestamp, const QByteArray &body);

class TOnlineCatalogClient {
public:
    explicit TOnlineCatalogClient(TConnectionSettings settings) : FSettings(std::move(settings)) {}
    // Sends the current record of the data set, all its columns; true and the server's record
    // identifier when the server took it.
    bool SaveAFolderBase(Catalogue::TDataSet &record, const TDBATableBaseSchema &schema, QString &recordId);
    // Asks for the catalogue list of a section; the catalogues the server gave.
    bool LoadCatalogList(const QString &catalogId, int32_t parentKey, std::vector<TOnlineCatalogEntry> *list = nullptr);
    const QString &LastError() const { return FLastError; }
    const TConnectionSettings &Settings() const { return FSettings; }

private:
    bool Post(const QString &action, const QByteArray &body, QByteArray &reply);
    TConnectionSettings FSettings;
    QString FLastError;
};

// The program's client (set up from settings.ini on first use), and a way to put another in place.
TOnlineCatalogClient &Client();
void SetClient(std::unique_ptr<TOnlineCatalogClient> client);

bool OnlineCatalogSaveAFolderBase(Catalogue::TDataSet &record, const TDBATableBaseSchema &schema, QString &recordId);
QString OnlineCatalogLastError();
bool OnlineCatalogLoadCatalogList(const QString &catalogId, int32_t parentKey, std::vector<TOnlineCatalogEntry> *list = nullptr);

}
