/*
 * Plays the online service over TLS on the local machine. MakeCertificate supplies the certificate
 * and key for TLoopbackServer, which gathers bytes until a whole request is there, records it in
 * Requests, asks Reply for a status and body, and closes the connection. Answer, Fault and
 * CatalogListAnswer build SOAP bodies that Reply can return, and TRequest lets a test look into
 * what was sent. The work hangs on socket signals, so the server's thread must run an event loop,
 * and Reply must be set before the first request arrives.
 */
#pragma once
// A loopback HTTPS server for the online catalogue client's tests: its certificate is made by
// openssl at test time and trusted by the test alone; each request is answered through `Reply`.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace LoopbackTls {

struct TRequest {
    QByteArray Head, Body;
    // Pass the name in lower case, since only the received side is lowered. The first matching
    // line wins, and an absent header gives an empty array.
    QByteArray Header(const QByteArray &name) const
    {
        for (const QByteArray &line : Head.split('\n')) {
            const int colon = line.indexOf(':');
            // Splitting at the line feed leaves a carriage return on the line; trimmed takes it
            // off the value.
            if (colon > 0 && line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // The text of the first element of that name, or of the field of that name.
    QString Value(const QString &element, const QString &field = QString()) const
    {
        // Malformed XML also ends the loop, because atEnd turns true on a parse error. The marker
        // returned then tells a missing element from an empty one.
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
        // One signal can stand for several waiting connections, so the queue is emptied.
        QObject::connect(&FServer, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) Serve(s);
        });
        // No port is given, so the system picks a free one and Port reports it; parallel test runs
        // don't collide.
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
    }
    quint16 Port() const { return FServer.serverPort(); }
    std::vector<TRequest> Requests;
    // Called after the request has been added to Requests, so a reply can depend on how many have
    // come. Calling it while empty throws std::bad_function_call.
    std::function<std::pair<int, QByteArray>(const TRequest &)> Reply;

private:
    void Serve(QTcpSocket *socket)
    {
        // A request can arrive in pieces over several readyRead signals; the shared buffer keeps
        // them between calls and goes away with the connection's lambda.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            TRequest r;
            r.Head = buffer->left(end);
            const int length = r.Header("content-length").toInt();
            // The 4 is the blank line's bytes: a head of 100 bytes with content-length 20 waits
            // for 124. Without that header the length is 0 and the request counts as complete.
            if (buffer->size() < end + 4 + length) return;
            r.Body = buffer->mid(end + 4, length);
            // Emptied before the answer, so further bytes on this socket don't bring the same
            // request in again.
            buffer->clear();
            Requests.push_back(r);
            const auto [status, body] = Reply(r);
            socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            // Qt sends what is still waiting to be written before it closes, so the answer isn't
            // cut off.
            socket->disconnectFromHost();
        });
    }
    QSslServer FServer;
};

// The id goes in as it is, so it must already be valid as XML text; the same holds for the text of
// Fault.
inline QByteArray Answer(const QString &recordId)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<saveafolderbaseResponse xmlns=\"urn:onlinecatalog\"><recordid>" + recordId.toUtf8() +
           "</recordid></saveafolderbaseResponse></soap:Body></soap:Envelope>";
}
inline QByteArray Fault(const QByteArray &text)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + text +
           "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

// A self-signed certificate for localhost made in `folder`; false when openssl cannot make one.
inline bool MakeCertificate(const QString &folder, QSslCertificate &cert, QSslKey &key)
{
    const QString keyFile = folder + QStringLiteral("/key.pem"), certFile = folder + QStringLiteral("/cert.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    // waitForFinished is also false when openssl could not be started, so the exit code is read
    // only after a real run.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return false;
    QFile c(certFile), k(keyFile);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
    cert = QSslCertificate(c.readAll());
    key = QSslKey(k.readAll(), QSsl::Rsa);
    // Text that isn't a readable PEM gives null objects rather than an error, hence the last test.
    return !cert.isNull() && !key.isNull();
}

// A "loadcataloglist" reply listing these (id, name) pairs.
inline QByteArray CatalogListAnswer(const std::vector<std::pair<QString, QString>> &catalogs)
{
    QByteArray body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                      "<loadcataloglistResponse xmlns=\"urn:onlinecatalog\">";
    // Ids and names are escaped here, so a catalogue called "A & B" still makes well-formed XML.
    for (const auto &[id, name] : catalogs)
        body += "<catalog><id>" + id.toHtmlEscaped().toUtf8() + "</id><name>" + name.toHtmlEscaped().toUtf8() + "</name></catalog>";
    return body + "</loadcataloglistResponse></soap:Body></soap:Envelope>";
}

}
