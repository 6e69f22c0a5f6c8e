// Uploads of analytics documents to servers of this test on 127.0.0.1: the
// request, the answers that count as sent, time-outs, silent uploads,
// addresses of other protocols and TLS verification.

#include "apptrack.h"
#include "atconfig.h"
#include "persist.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestHelpers.h"
#include "LocalHttpServer.h"

using namespace DocumentTestHelpers;

namespace {

// Gives each test a temporary folder of its own holding a metrics store with known events, so that
// a test can tell whether an upload removed anything. Tests build a writer with config(), upload
// to a local server and compare the store with m_stored.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<ATApp>(m_dir.filePath(QStringLiteral("metrics.db")).toStdString());
        m_app->Start();
        // UploadAnswerTest expects this event's text at index 1 of the sent array, so one event
        // must already be stored before it.
        m_app->EventTrackTxt("save", "image_saved", "a.jpg");
        // Taken after the last tracked event: an event added later would make
        // expectStoreUnchanged() fail.
        m_stored = m_app->GetPersister()->getEvents();
    }

    // The writer's folder is the one that holds the store, so documents saved by WriteJsonFile()
    // land there too and go away with it.
    std::unique_ptr<ATConfig> config(const std::string& address)
    {
        auto config = std::make_unique<ATConfig>(address, m_dir.path().toStdString(), "Lumvane Photo", "1.2.3", "v3");
        config->setCurlSilent(true);
        return config;
    }

    // Compares the event texts and their order, not just their number.
    void expectStoreUnchanged() { EXPECT_EQ(m_app->GetPersister()->getEvents(), m_stored); }

    // The request is a PUT of a JSON document of the declared length.
    Json::Value expectDocumentRequest(const LocalHttpServer::Request& request)
    {
        EXPECT_EQ(request.requestLine, "PUT /upload HTTP/1.1");
        EXPECT_EQ(request.headers.at("content-type"), "application/json");
        EXPECT_EQ(request.headers.at("content-length"), std::to_string(request.body.size()));
        bool ok = false;
        const Json::Value document = parseText(request.body, &ok);
        EXPECT_TRUE(ok) << request.body;
        EXPECT_TRUE(document["SysInfo"].isObject());
        return document;
    }

    // Declared before m_app and therefore destroyed after it: the app is gone before its folder is
    // deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<ATApp> m_app;
    std::vector<std::string> m_stored;
};

struct AnswerCase {
    const char* name;
    int status; // 0: no answer
    // What WriteJsonHttp() must return: 1 for sent, 0 for not sent.
    int expected;
};

class UploadAnswerTest : public UploadTest, public ::testing::WithParamInterface<AnswerCase> {
};

TEST_P(UploadAnswerTest, OnlyA2xxAnswerSendsAndRemovesTheSessions)
{
    const AnswerCase& c = GetParam();
    LocalHttpServer server(c.status);
    auto writer = config(server.url());
    // With status 0 the server never answers, and this limit is what ends the call.
    writer->setCurlTimeout(1);
    // Passing true asks for the sent events to be removed. A 204 thus returns 1 and empties the
    // store, while a 500 returns 0 and must keep the events for another try.
    EXPECT_EQ(writer->WriteJsonHttp(m_app.get(), true), c.expected);

    const auto requests = server.requests();
    // Holds for the failing cases as well: the document arrives once and is not sent again after a
    // 500 or a time-out. It also guards the index below.
    ASSERT_EQ(requests.size(), 1u);
    const Json::Value document = expectDocumentRequest(requests[0]);
    EXPECT_EQ(document["SysInfo"]["ClientID"].asString(), m_app->GetClientID());
    ASSERT_EQ(document["Events"].size(), m_stored.size());
    EXPECT_EQ(document["Events"][1]["text"].asString(), "a.jpg");
    if (c.expected == 1) {
        EXPECT_EQ(m_app->GetPersister()->countEvents(), 0);
    } else {
        expectStoreUnchanged();
    }
}

// The names become part of the test names, so they must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, UploadAnswerTest,
    ::testing::Values(AnswerCase { "Ok", 200, 1 }, AnswerCase { "NoContent", 204, 1 },
        AnswerCase { "ServerError", 500, 0 }, AnswerCase { "NotFound", 404, 0 },
        AnswerCase { "NoAnswerWithinTheTimeOut", 0, 0 }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(UploadTest, SilentUploadPrintsNothing)
{
    LocalHttpServer server(200);
    // Both rounds send the same events, which works because the upload is called with false and
    // leaves the store as it was.
    for (const bool silent : { false, true }) {
        auto writer = config(server.url());
        writer->setCurlSilent(silent);
        // The capture encloses the upload alone, and is ended before the checks so that their own
        // messages are not swallowed.
        testing::internal::CaptureStdout();
        const int sent = writer->WriteJsonHttp(m_app.get(), false);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sent, 1);
        if (silent) {
            EXPECT_EQ(output, "");
        } else {
            EXPECT_NE(output.find(LocalHttpServer::answerBody()), std::string::npos) << output;
        }
    }
    EXPECT_EQ(server.requests().size(), 2u);
    expectStoreUnchanged();
}

TEST_F(UploadTest, OtherProtocolsSendNothing)
{
    LocalHttpServer server(200);
    const QString target = m_dir.filePath(QStringLiteral("uploaded.json"));
    for (const std::string& address : { "file://" + target.toStdString(), server.url("ftp"), server.url("gopher") }) {
        auto writer = config(address);
        // An FTP client would wait for a greeting from the HTTP server.
        writer->setCurlTimeout(2);
        EXPECT_EQ(writer->WriteJsonHttp(m_app.get(), true), 0) << address;
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    // Counts connections, not requests: a client of another protocol could connect without ever
    // sending an HTTP request.
    EXPECT_EQ(server.connections(), 0);
    expectStoreUnchanged();
}

TEST_F(UploadTest, SavedDocumentsAreSentOnlyWhenTheyParse)
{
    LocalHttpServer server(200);
    auto writer = config(server.url());
    writer->WriteJsonFile(m_app.get(), false);
    // The writer picks the file name, so it is found by its extension. This has to come before
    // malformed.json is created, which would make two matches.
    const QStringList saved = QDir(m_dir.path()).entryList({ QStringLiteral("*.json") }, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    const QString malformed = m_dir.filePath(QStringLiteral("malformed.json"));
    {
        // The inner scope closes the file, so its bytes are on disk before the writer reads it.
        QFile file(malformed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ \"Events\": [ ");
    }

    EXPECT_EQ(writer->WriteJsonFileHttp(m_dir.filePath(QStringLiteral("missing.json")).toStdString()), 0);
    EXPECT_EQ(writer->WriteJsonFileHttp(malformed.toStdString()), 0);
    // Checked ahead of the valid upload, which makes the first connection.
    EXPECT_EQ(server.connections(), 0);

    EXPECT_EQ(writer->WriteJsonFileHttp(m_dir.filePath(saved[0]).toStdString()), 1);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Compares parsed values, so differences in white space do not matter.
    EXPECT_EQ(expectDocumentRequest(requests[0]), parseFile(m_dir.filePath(saved[0])));
    expectStoreUnchanged();
}

TEST_F(UploadTest, EventStringsAreSentWithoutTouchingTheStore)
{
    LocalHttpServer server(200);
    EXPECT_EQ(config(server.url())->WriteJsonEventStringsHttp(m_stored, "client"), 1);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const Json::Value document = expectDocumentRequest(requests[0]);
    EXPECT_EQ(document["SysInfo"]["ClientID"].asString(), "client");
    ASSERT_EQ(document["Events"].size(), m_stored.size());
    // A stored event is JSON text and must be sent as an object, not as a quoted string.
    EXPECT_EQ(document["Events"][0], parseText(m_stored[0]));
    expectStoreUnchanged();
}

// The HTTPS server script with a certificate made for this test.
class TlsServer {
public:
    // Makes the key and certificate first, since the server script is given both paths. Any step
    // that fails returns early and leaves port() at 0, which the test checks.
    explicit TlsServer(const QString& folder)
        : m_cert(folder + QStringLiteral("/cert.pem"))
    {
        const QString key = folder + QStringLiteral("/key.pem");
        QProcess openssl;
        // The key gets no passphrase, so nothing prompts for one. The address is also put in
        // subjectAltName, where clients look when they verify an IP address.
        openssl.start(QStringLiteral(LUMVANE_OPENSSL),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_cert });
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        m_server.start(QStringLiteral(LUMVANE_PYTHON), { QStringLiteral(LUMVANE_TLS_SERVER), m_cert, key });
        if (!m_server.waitForReadyRead(30000))
            return;
        // The script's first output line is its port; text that is no number gives 0.
        m_port = m_server.readLine().trimmed().toInt();
    }
    ~TlsServer()
    {
        // Waiting after the kill lets the process end before its QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished();
    }

    int port() const { return m_port; }
    std::string cert() const { return m_cert.toStdString(); }

private:
    QString m_cert;
    QProcess m_server;
    int m_port = 0;
};

TEST_F(UploadTest, SelfSignedServerIsAcceptedOnlyWithItsCertificate)
{
    TlsServer server(m_dir.path());
    ASSERT_GT(server.port(), 0);
    auto writer = config("https://127.0.0.1:" + std::to_string(server.port()) + "/upload");
    writer->setCurlTimeout(20);

    // Refused, since no known authority signed the certificate. The events must survive this
    // attempt, because the second one sends them.
    EXPECT_EQ(writer->WriteJsonHttp(m_app.get(), true), 0);
    expectStoreUnchanged();

    // A self-signed certificate is its own issuer, so naming it as the authority is enough for
    // verification.
    writer->setSslCaPath(server.cert());
    EXPECT_EQ(writer->WriteJsonHttp(m_app.get(), true), 1);
    EXPECT_EQ(m_app->GetPersister()->countEvents(), 0);
}

} // namespace
