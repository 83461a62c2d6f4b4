/*
 * Starts a CardDAV server process, waits until it accepts connections and gives tests a small HTTP
 * client to prepare and inspect its data. start() picks the port and hands over to restart(),
 * which writes the configuration, launches the program and polls the port. Address books and
 * requests need a running server, and a certificate has to be set before start(). Port and data
 * folder stay the same across stop() and restart(), so a test can take the server away and bring
 * it back.
 */
#pragma once
// A real CardDAV server for the tests, on 127.0.0.1 and a free port, in a
// temporary folder: Radicale (with a user and password) or Xandikos (without).

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>

namespace carnetix::test {

// A self-signed certificate for 127.0.0.1, made now (PEM files).
inline bool makeCertificate(const QString &certificate, const QString &key)
{
    // Blocks until openssl ends. The key is written without a passphrase so that a server can load
    // it unattended, and the address is also given as subjectAltName, which TLS clients match
    // against the host.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
    // The wait is false on a timeout or when openssl could not start. The exit status is tested
    // before the code, because the code means nothing after a crash.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

class DavServer {
public:
    enum Kind { Radicale, Xandikos };
    static constexpr char User[] = "ana";
    static constexpr char Password[] = "parola-de-test";

    explicit DavServer(Kind kind) : m_kind(kind) {}
    ~DavServer() { stop(); }

    // Empty when the program is not on the PATH, so a test can ask before it calls start().
    QString program() const
    {
        return QStandardPaths::findExecutable(m_kind == Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos"));
    }

    // Radicale serves https with this certificate and key (PEM files).
    void setTls(const QString &certificate, const QString &key)
    {
        // Must come before start(): restart() writes these paths into the configuration, and
        // base() switches to https as soon as a certificate is set.
        m_certificate = certificate;
        m_key = key;
    }

    // Fails the current test when the server does not answer.
    void start()
    {
        // Port 0 lets the system choose a free port. The probe is closed before the launch, since
        // the server has to bind the same port itself.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();
        restart();
    }

    // Again on the same port and with the same data, after stop().
    void restart()
    {
        // The folder belongs to this object and not to the process, so address books survive a
        // restart.
        const QString root = m_dir.filePath(QStringLiteral("data"));
        QStringList args;
        if (m_kind == Radicale) {
            // One name:password line in clear text, matching the plain encryption setting in the
            // configuration below.
            writeFile(QStringLiteral("users"), QByteArray(User) + ':' + Password + '\n');
            writeFile(QStringLiteral("config"),
                      "[server]\nhosts = 127.0.0.1:" + QByteArray::number(m_port) + "\n" + tlsLines()
                          + "[auth]\ntype = htpasswd\nhtpasswd_filename = " + m_dir.filePath("users").toUtf8()
                          + "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + root.toUtf8()
                          + "\n[logging]\nlevel = warning\n");
            args << QStringLiteral("--config") << m_dir.filePath(QStringLiteral("config"));
        } else {
            // A principal /user/ with its home /user/contacts/, as a new account has.
            args << QStringLiteral("--defaults") << QStringLiteral("-d") << root << QStringLiteral("-l")
                 << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << QString::number(m_port);
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Goes with the test, even one that crashes.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(program(), args);
        // A failed QVERIFY marks the test as failed but returns only from this method; the caller
        // carries on unless it checks for the failure.
        QVERIFY(m_process.waitForStarted());
        // A started process is not yet listening, so the port is polled until it accepts a
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 30000);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            // Waiting for the end matters before a restart, which needs the port free again.
            m_process.waitForFinished();
        }
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(m_certificate.isEmpty() ? "http" : "https").arg(m_port));
    }
    quint16 port() const { return m_port; }

    // A new, empty address book for one test.
    QUrl newAddressBook(const QString &name)
    {
        // Radicale keeps a user's collections under the user name, so a book called x gets the
        // path /ana/x/. With Xandikos it is /user/contacts/x/.
        const QString home = m_kind == Radicale ? QStringLiteral("/%1/").arg(QLatin1String(User)) : QStringLiteral("/user/contacts/");
        const QUrl url = base().resolved(QUrl(home + name + QLatin1Char('/')));
        const int status = request("MKCOL", url,
                                   "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                                   "<set><prop><resourcetype><collection/><C:addressbook/></resourcetype>"
                                   "<displayname>" + name.toUtf8() + "</displayname></prop></set></mkcol>");
        // Anything but 201 Created only warns. The URL is returned all the same, so a failure
        // shows up in the requests that follow.
        if (status != 201)
            qWarning("MKCOL %s: %d", qPrintable(url.toString()), status);
        return url;
    }

    // Another client's requests; the status, and the body in *body.
    int request(const QByteArray &verb, const QUrl &url, const QByteArray &data, QByteArray *body = nullptr,
                const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest r(url);
        // Sent with the first request for both kinds of server, without waiting for a 401
        // challenge.
        r.setRawHeader("Authorization", "Basic " + (QByteArray(User) + ':' + Password).toBase64());
        if (!data.isEmpty())
            r.setRawHeader("Content-Type", verb == "PUT" ? "text/vcard" : "application/xml");
        for (const auto &[name, value] : headers)
            r.setRawHeader(name, value);
        if (!m_certificate.isEmpty()) {
            // This client knows the test's own certificate.
            QSslConfiguration tls = r.sslConfiguration();
            // The self-signed certificate acts as its own authority, and it replaces the default
            // list for this request only.
            tls.setCaCertificates(QSslCertificate::fromPath(m_certificate));
            r.setSslConfiguration(tls);
        }
        QNetworkReply *reply = m_network.sendCustomRequest(r, verb, data);
        bool done = false;
        QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
        // Runs the event loop while waiting, so a client under test in the same thread goes on
        // working meanwhile.
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            qWarning("no answer to %s", verb.constData());
        if (body)
            *body = reply->readAll();
        // Without an HTTP response the attribute is missing and converts to 0, so 0 means that no
        // answer came. The reply is deleted before done goes out of scope, as its handler refers
        // to that variable.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return status;
    }

    // An empty result can mean an empty body or any status other than 200; use request() where the
    // difference matters.
    QByteArray get(const QUrl &url)
    {
        QByteArray body;
        return request("GET", url, {}, &body) == 200 ? body : QByteArray();
    }

private:
    QByteArray tlsLines() const
    {
        // Without a certificate nothing is added to the server section, and Radicale serves plain
        // http.
        if (m_certificate.isEmpty())
            return {};
        return "ssl = True\ncertificate = " + m_certificate.toUtf8() + "\nkey = " + m_key.toUtf8() + "\n";
    }

    // Tests only that a TCP connection is accepted and sends no request. The short timeout suits
    // the repeated polling in restart().
    bool answers()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    }

    void writeFile(const QString &name, const QByteArray &data)
    {
        // Opening for writing truncates, so a restart replaces the old content. The file is
        // flushed and closed on return, before the server starts and reads it.
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    Kind m_kind;
    // Removed with its content on destruction. It is declared before the process, so it is
    // destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    // Stays 0 until start() has chosen a port, so base() gives no usable address before that.
    quint16 m_port = 0;
    QString m_certificate, m_key;
    QNetworkAccessManager m_network;
};

} // namespace carnetix::test
