// Analytics documents written to files: their keys and types, the machine's
// values, the displays of the GUI application, atomic files and the removal
// of written sessions.

#include "apptrack.h"
#include "atconfig.h"
#include "persist.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "DocumentTestHelpers.h"

using namespace DocumentTestHelpers;

namespace {

// The store file lies beside the output folder, not in it, so that a listing of m_folder shows
// just what WriteJsonFile left there.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("apptrack"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_app = std::make_unique<ATApp>(m_dir.filePath(QStringLiteral("metrics.db")).toStdString());
        m_config = std::make_unique<ATConfig>("", m_folder.toStdString(), "Lumvane Photo", "1.2.3", "v3");
    }

    // The one document of the output folder.
    Json::Value onlyDocument()
    {
        // Non-fatal checks are used here because gtest's ASSERT macros return without a value and
        // so need a void function. On a wrong file count the caller gets a null value, and its own
        // checks on the content then fail too.
        const QStringList files = entries(m_folder);
        EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        if (files.size() != 1)
            return Json::Value();
        bool ok = false;
        const Json::Value document = parseFile(m_folder + QLatin1Char('/') + files[0], &ok);
        EXPECT_TRUE(ok);
        return document;
    }

    void clearFolder()
    {
        for (const QString& name : entries(m_folder))
            QFile::remove(m_folder + QLatin1Char('/') + name);
    }

    // Declared first and so destroyed last: the session closes its database before the directory
    // that holds the file is removed.
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<ATApp> m_app;
    std::unique_ptr<ATConfig> m_config;
};

TEST_F(DocumentTest, DocumentHoldsTheSysInfoTableAndNoEvents)
{
    m_config->WriteJsonFile(m_app.get(), true);
    const QStringList files = entries(m_folder);
    ASSERT_EQ(files.size(), 1);
    const std::string name = files[0].toStdString();
    const std::string prefix = m_app->GetClientID() + "_";
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    // The 5 is the length of ".json". Being strictly longer than prefix and ending together means
    // that at least one character of the time stamp stands between them.
    ASSERT_GT(name.size(), prefix.size() + 5);
    EXPECT_EQ(name.substr(name.size() - 5), ".json");

    const Json::Value document = onlyDocument();
    // jsoncpp returns member names in sorted order, so this list and the key table below must be
    // kept sorted by byte value; that is why "ts" comes after all the capitalised names.
    EXPECT_EQ(document.getMemberNames(), (std::vector<std::string> { "Events", "SysInfo" }));
    // The session was never started and tracked nothing, and an empty store is written as null,
    // not as an empty array.
    EXPECT_TRUE(document["Events"].isNull());

    const Json::Value& info = document["SysInfo"];
    using Check = std::function<bool(const Json::Value&)>;
    const Check isString = [](const Json::Value& v) { return v.isString(); };
    const Check isInt = [](const Json::Value& v) { return v.isInt(); };
    // RamTotal needs the 64-bit check: 8 GiB is 8589934592, above the 32-bit maximum of
    // 4294967295.
    const Check isUInt = [](const Json::Value& v) { return v.isUInt64(); };
    const Check isDisplays = [](const Json::Value& v) { return v.isArray() || v.isNull(); };
    const std::vector<std::pair<std::string, Check>> keys = {
        { "AppBuild", isString }, { "AppName", isString }, { "AppVersion", isString }, { "ClientID", isString },
        { "CpuBits", isInt }, { "CpuCount", isInt }, { "CpuName", isString }, { "CpuVendor", isString },
        { "DisplayGeometries", isDisplays }, { "LocaleCountry", isString }, { "LocaleLanguage", isString },
        { "OsBits", isInt }, { "OsName", isString }, { "OsVersion", isString }, { "RamTotal", isUInt },
        { "ts", isString },
    };
    std::vector<std::string> expectedNames;
    for (const auto& key : keys) {
        expectedNames.push_back(key.first);
        // A missing key reads as null here. The string and number checks refuse null but
        // isDisplays accepts it, so only the comparison of the names after the loop notices a
        // missing DisplayGeometries.
        EXPECT_TRUE(key.second(info[key.first])) << key.first << ": " << info[key.first].toStyledString();
    }
    EXPECT_EQ(info.getMemberNames(), expectedNames);

    EXPECT_EQ(info["AppBuild"].asString(), "v3");
    EXPECT_EQ(info["AppName"].asString(), "Lumvane Photo");
    EXPECT_EQ(info["AppVersion"].asString(), "1.2.3");
    EXPECT_EQ(info["ClientID"].asString(), m_app->GetClientID());
    // The file name and the document must carry the same time stamp, so it has to be taken once
    // per document.
    EXPECT_EQ(name, prefix + info["ts"].asString() + ".json");

    // The machine's values.
    EXPECT_GE(info["CpuCount"].asInt(), 1);
    EXPECT_TRUE(info["CpuBits"].asInt() == 32 || info["CpuBits"].asInt() == 64);
    EXPECT_GT(info["RamTotal"].asUInt64(), 0u);
    EXPECT_EQ(info["OsName"].asString(), "Linux");
    EXPECT_EQ(info["OsBits"].asInt(), 64);
    QProcess uname;
    uname.start(QStringLiteral("uname"), { QStringLiteral("-r") });
    ASSERT_TRUE(uname.waitForFinished());
    // uname ends its output with a newline, which trimmed takes off before the comparison.
    EXPECT_EQ(info["OsVersion"].asString(), QString::fromLocal8Bit(uname.readAllStandardOutput()).trimmed().toStdString());
    // Without a vendor line (Arm) the vendor repeats the name.
    if (!info["CpuName"].asString().empty()) {
        EXPECT_FALSE(info["CpuVendor"].asString().empty());
    }

    // The screens of the application, in pixels.
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    ASSERT_TRUE(info["DisplayGeometries"].isArray());
    ASSERT_EQ(info["DisplayGeometries"].size(), static_cast<Json::ArrayIndex>(screens.size()));
    for (int i = 0; i < screens.size(); ++i) {
        const Json::Value& display = info["DisplayGeometries"][i];
        const QSize size = screens[i]->geometry().size();
        const qreal ratio = screens[i]->devicePixelRatio();
        EXPECT_EQ(display.getMemberNames(), (std::vector<std::string> { "Height", "Width" }));
        EXPECT_TRUE(display["Width"].isUInt());
        // Qt reports the geometry in device-independent pixels, and the document holds physical
        // ones: a width of 1280 at a ratio of 1.5 must be written as 1920. Fractional products are
        // rounded to the nearest whole number, not cut.
        EXPECT_EQ(display["Width"].asInt64(), std::lround(size.width() * ratio));
        EXPECT_EQ(display["Height"].asInt64(), std::lround(size.height() * ratio));
    }
}

// The second argument of WriteJsonFile decides whether the sessions that were written leave the
// store. The test writes twice without removal, then twice with it, and looks at the folder and
// the store after the writes.
TEST_F(DocumentTest, DocumentsGetNewNamesAndOnlyWrittenSessionsLeave)
{
    m_app->Start();
    m_app->EventTrackNum("import", "image_opened", 1);
    // A session of an earlier run, in the same store.
    {
        // This second session opens the same file while m_app still has it open, and closes it
        // again at the end of the block. Its event carries another session id.
        ATApp earlier(m_dir.filePath(QStringLiteral("metrics.db")).toStdString());
        earlier.EventTrackTxt("save", "image_saved", "a.jpg");
    }
    const std::vector<std::string> stored = m_app->GetPersister()->getEvents();
    // One event from Start, one from EventTrackNum and one from the other session.
    ASSERT_EQ(stored.size(), 3u);

    m_config->WriteJsonFile(m_app.get(), false);
    m_config->WriteJsonFile(m_app.get(), false);
    const QStringList files = entries(m_folder);
    ASSERT_EQ(files.size(), 2) << "the second document replaced the first or left a .tmp file";
    // Two writes in direct succession must still differ in name, although client id and ending are
    // the same; only the time stamp part can set them apart.
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(m_app->GetPersister()->getEvents(), stored);

    const Json::Value document = parseFile(m_folder + QLatin1Char('/') + files[1]);
    ASSERT_TRUE(document["Events"].isArray());
    ASSERT_EQ(document["Events"].size(), 3u);
    // The events are compared as parsed values because their text is indented differently once
    // they are nested in the document.
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        EXPECT_EQ(document["Events"][i], parseText(stored[i]));

    clearFolder();
    m_config->WriteJsonFile(m_app.get(), true);
    EXPECT_EQ(onlyDocument()["Events"].size(), 3u);
    // Both sessions had events in the document, so both are removed, not just the current one.
    EXPECT_EQ(m_app->GetPersister()->countEvents(), 0);

    // The session goes on; its later events are in the next document.
    m_app->Stop();
    clearFolder();
    m_config->WriteJsonFile(m_app.get(), true);
    const Json::Value last = onlyDocument();
    // Only the stop event is left to write: a session whose events were removed keeps recording
    // under its id, and nothing already written appears again.
    ASSERT_EQ(last["Events"].size(), 1u);
    EXPECT_EQ(last["Events"][0]["name"].asString(), "session_stop");
    EXPECT_EQ(m_app->GetPersister()->countEvents(), 0);
}

// Removal is asked for in each case, so the one event of Start staying in the store shows that
// events leave only after their document was written.
TEST_F(DocumentTest, UnwritableFolderLeavesNoFileAndTheStoreAsItWas)
{
    m_app->Start();
    const QString plainFile = m_dir.filePath(QStringLiteral("plain"));
    {
        QFile file(plainFile);
        // Opening for writing creates an empty regular file; a path that goes on below it can
        // never be a folder.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QString folder;
    };
    std::vector<Case> cases = {
        { "missing folder", m_dir.filePath(QStringLiteral("missing")) },
        { "folder below a file", plainFile + QStringLiteral("/apptrack") },
    };
    // Permissions do not stop root.
    if (geteuid() != 0) {
        const QString readOnly = m_dir.filePath(QStringLiteral("readonly"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        cases.push_back({ "read-only folder", readOnly });
    }
    for (const Case& c : cases) {
        ATConfig config("", c.folder.toStdString(), "Lumvane Photo", "1.2.3", "v3");
        config.WriteJsonFile(m_app.get(), true);
        // A folder that does not exist lists as empty as well, so this check says most for the
        // read-only folder, where a partly written file could be seen.
        EXPECT_TRUE(entries(c.folder).isEmpty()) << c.what;
        EXPECT_EQ(m_app->GetPersister()->countEvents(), 1) << c.what;
    }
    // Gives the owner write access back before the temporary directory is cleaned up. For root the
    // folder was never made; the call then just returns false.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("readonly")), QFileDevice::ReadOwner
        | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

#ifdef NDEBUG
int g_warnings = 0;

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// count has to be kept in a global.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++g_warnings;
}
#endif

// What a null session does depends on the build. With NDEBUG each of the four calls warns once and
// returns; without it the process is expected to die, which EXPECT_DEATH tries in a child process
// so that this one goes on.
TEST_F(DocumentTest, NullSessionWritesNothing)
{
    m_app->Start();
#ifdef NDEBUG
    g_warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    m_config->WriteJsonFile(nullptr, true);
    m_config->ImportSysInfo(nullptr, "id");
    m_config->ImportEvents(nullptr);
    EXPECT_EQ(m_config->WriteJsonHttp(nullptr, true), 0);
    // Put back before the checks, so that later messages reach the former handler and are not
    // counted.
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_warnings, 4);
    EXPECT_TRUE(entries(m_folder).isEmpty());
    // The event of Start must survive even though removal was asked for.
    EXPECT_EQ(m_app->GetPersister()->countEvents(), 1);
#else
    EXPECT_DEATH(m_config->WriteJsonFile(nullptr, true), "");
#endif
}

} // namespace
