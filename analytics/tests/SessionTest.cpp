// Analytics sessions: the client id, the event texts, the save counter and
// the identifiers.

#include "apptrack.h"
#include "atconfig.h"
#include "guid.h"
#include "persist.h"

#include <json/json.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Environment.h"

namespace {

// The printed form is only to be had through the stream operator of Guid.
std::string text(const Guid& guid)
{
    std::ostringstream stream;
    stream << guid;
    return stream.str();
}

Json::Value parse(const std::string& json)
{
    Json::Value value;
    std::istringstream stream(json);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, stream, &value, &errors)) << errors << json;
    return value;
}

// System clock time since the epoch, in the unit of the events' "ts", so that the two can be
// compared.
uint64_t nowNanoseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count());
}

class SessionTest : public ::testing::Test {
protected:
    std::string storePath() const { return m_dir.filePath(QStringLiteral("metrics.db")).toStdString(); }

    QTemporaryDir m_dir;
};

// The client id belongs to the store and the session id to the object: the first session is closed
// before the second opens the same file, which then reports the same client id and a new session
// id.
TEST_F(SessionTest, ClientIdIsMadeOnceAndSessionIdsAreNew)
{
    std::string clientId;
    std::string sessionId;
    {
        ATApp first(storePath());
        clientId = first.GetClientID();
        sessionId = first.GetSessionID();
        EXPECT_TRUE(isGuidText(clientId)) << clientId;
        EXPECT_TRUE(isGuidText(sessionId)) << sessionId;
        EXPECT_NE(clientId, sessionId);
    }
    ATApp second(storePath());
    EXPECT_EQ(second.GetClientID(), clientId);
    EXPECT_NE(second.GetSessionID(), sessionId);
    EXPECT_EQ(second.GetPersister()->getClientId(), clientId);
}

// Each round puts an unsuitable client id into a fresh store, opens a session on it and writes a
// document. The session must come up with a proper id and save it to the store, and the document's
// name must start with that id.
TEST_F(SessionTest, StoredClientIdsThatAreNoIdentifiersAreReplaced)
{
    // The client id names the document file; the cache folder is this test's.
    QCoreApplication::setOrganizationName(QStringLiteral("Orbeline"));
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = Environment::appTrackLocation();
    // The search for files below covers cacheRoot only, so the output folder has to lie inside it.
    ASSERT_TRUE(folder.startsWith(cacheRoot));
    ASSERT_TRUE(QDir().mkpath(folder));

    // A relative path, a text that is too short, an empty one, and an identifier whose letters are
    // in upper case.
    for (const std::string stored : { "../../x", "123", "", "0F1E2D3C-4B5A-4968-8778-695A4B3C2D1E" }) {
        SCOPED_TRACE(stored);
        // Removes the document of the round before; otherwise the count of one file would fail
        // from the second round on.
        QDir(cacheRoot).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("metrics.db")).toStdString();
        {
            // The block closes the store before the session opens it.
            Persister store(path);
            ASSERT_EQ(store.setClientId(stored), 101);
        }
        ATApp app(path);
        EXPECT_TRUE(isGuidText(app.GetClientID())) << app.GetClientID();
        EXPECT_EQ(app.GetPersister()->getClientId(), app.GetClientID());

        ATConfig config("", folder.toStdString(), "Lumvane Photo", "1.0", "v3");
        config.WriteJsonFile(&app, false);
        QStringList files;
        // An id like "../../x" used in a file name could put the document into another folder.
        // Hence the whole cache tree is searched, hidden files included, and the one file found
        // must lie in the expected folder.
        QDirIterator it(cacheRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QFileInfo(files[0]).absolutePath() + QLatin1Char('/'), QDir(folder).absolutePath() + QLatin1Char('/'));
        EXPECT_EQ(QFileInfo(files[0]).fileName().toStdString().rfind(app.GetClientID() + "_", 0), 0u);
    }
}

struct EventCase {
    const char* name;
    std::function<std::string(ATApp&)> record; // records the event, returns its session id
    int type;
    const char* extraKey; // "value", "text" or none
};

class SessionEventTest : public SessionTest, public ::testing::WithParamInterface<EventCase> {
};

// Runs once for each way to record an event and checks the stored text for its exact set of keys,
// their types and values, and a time stamp that falls between two readings of the clock.
TEST_P(SessionEventTest, EventTextHoldsItsKeysAndTypes)
{
    const EventCase& c = GetParam();
    ATApp app(storePath());
    const uint64_t before = nowNanoseconds();
    const std::string sessionId = c.record(app);
    const uint64_t after = nowNanoseconds();

    const std::vector<std::string> events = app.GetPersister()->getEvents();
    // Opening a session stores nothing by itself, so the recorded event is the only one.
    ASSERT_EQ(events.size(), 1u);
    // The default stream writer: keys sorted, one tab a level.
    EXPECT_EQ(events[0].rfind("{\n\t\"EventType\" : ", 0), 0u) << events[0];
    const Json::Value event = parse(events[0]);

    std::set<std::string> expectedKeys { "EventType", "category", "name", "sessionID", "ts" };
    if (c.extraKey)
        expectedKeys.insert(c.extraKey);
    const std::vector<std::string> members = event.getMemberNames();
    // Comparing whole sets finds a surplus key as well as a missing one, such as "value" in a text
    // event.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), expectedKeys);

    EXPECT_TRUE(event["EventType"].isInt());
    EXPECT_EQ(event["EventType"].asInt(), c.type);
    EXPECT_EQ(event["category"], Json::Value("cat"));
    EXPECT_EQ(event["name"], Json::Value("act"));
    EXPECT_EQ(event["sessionID"], Json::Value(sessionId));
    if (c.type == 2) {
        EXPECT_TRUE(event["value"].isDouble());
        EXPECT_EQ(event["value"].asDouble(), 1.0);
    }
    if (c.type == 3) {
        EXPECT_EQ(event["text"], Json::Value("some text"));
    }

    ASSERT_TRUE(event["ts"].isString());
    const std::string ts = event["ts"].asString();
    // Checked before std::stoull, which would also take leading spaces or a sign and stop quietly
    // at the first other character.
    ASSERT_EQ(ts.find_first_not_of("0123456789"), std::string::npos) << ts;
    const uint64_t stamp = std::stoull(ts);
    EXPECT_EQ(stamp % 1000, 0u);
    // The stamp is cut down to whole microseconds, so it can lie up to 999 ns before the true
    // time. With before at 5000700 and the event at 5000800 the stamp is 5000000; adding 1000
    // gives 5001000, which passes.
    EXPECT_GE(stamp + 1000, before);
    EXPECT_LE(stamp, after);
    // Keeps the window for the stamp under one second. If the clock was set back in between, the
    // unsigned difference wraps to a huge number and fails here too.
    EXPECT_LT(after - before, 1000000000u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEventTest,
    ::testing::Values(
        EventCase { "Plain",
            [](ATApp& app) { app.EventTrack("cat", "act"); return app.GetSessionID(); }, 1, nullptr },
        EventCase { "Number",
            [](ATApp& app) { app.EventTrackNum("cat", "act", 1); return app.GetSessionID(); }, 2, "value" },
        EventCase { "Text",
            [](ATApp& app) { app.EventTrackTxt("cat", "act", "some text"); return app.GetSessionID(); }, 3, "text" },
        // The session id stands in different places of the two helpers.
        EventCase { "NumberOfAnotherSession",
            [](ATApp& app) {
                app.GetPersister()->storeEvent(ATApp::GetJsonEventStringNum("cat", "act", "other", 1), "other");
                return std::string("other");
            },
            2, "value" },
        EventCase { "TextOfAnotherSession",
            [](ATApp& app) {
                // Text and session id are both strings, so swapping them would still compile; the
                // checks of "text" and "sessionID" are what catch it.
                app.GetPersister()->storeEvent(ATApp::GetJsonEventStringTxt("cat", "act", "some text", "other"), "other");
                return std::string("other");
            },
            3, "text" }),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The first two calls count, as neither the category nor an empty text matters. The third differs
// in case, the fourth has a trailing space, and the last two are not text events, which leaves 2.
TEST_F(SessionTest, SaveCounterCountsOnlyTextEventsNamedImageSaved)
{
    ATApp app(storePath());
    app.EventTrackTxt("save", "image_saved", "a.jpg");
    app.EventTrackTxt("other", "image_saved", "");
    app.EventTrackTxt("save", "Image_saved", "b.jpg");
    app.EventTrackTxt("save", "image_saved ", "c.jpg");
    app.EventTrack("save", "image_saved");
    app.EventTrackNum("save", "image_saved", 1);
    EXPECT_EQ(app.GetSaveCounter(), 2);
    // Counted or not, all six events are stored.
    EXPECT_EQ(app.GetPersister()->countEvents(), 6);
}

TEST(GuidTest, TextFormAndEquality)
{
    const Guid generated = IDGenerator.newGuid();
    const std::string printed = text(generated);
    EXPECT_TRUE(isGuidText(printed)) << printed;
    // RFC 4122 byte order: version 4 and the variant in their places.
    EXPECT_EQ(printed[14], '4') << printed;
    // The groups have 8, 4, 4, 4 and 12 digits, so the third starts at index 14 and the fourth at
    // 19. The variant sets the top two bits of that digit to 10, which leaves 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(printed[19]), std::string::npos) << printed;
    EXPECT_NE(IDGenerator.newGuid(), generated);

    std::string upper = printed;
    for (char& c : upper)
        c = static_cast<char>(toupper(c));

    struct Case {
        const char* what;
        Guid a;
        Guid b;
        bool equal;
    };
    const unsigned char sixteen[16] = { 0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x49, 0x68, 0x87, 0x78, 0x69, 0x5a,
        0x4b, 0x3c, 0x2d, 0x1e };
    // The parser skips dashes, reads digits in pairs and drops an odd last one: "abc" becomes the
    // single byte ab, and "-a-b--cD-" becomes ab cd. Characters that are no hex digits count as 0,
    // so "zz" is one zero byte. The length is part of the value: 1, 2 is not equal to 1, 2, 0. A
    // default Guid equals sixteen zero bytes.
    const Case cases[] = {
        { "generated, printed and parsed", Guid(printed), generated, true },
        { "upper case", Guid(upper), generated, true },
        { "odd length", Guid(std::string("abc")), Guid(std::vector<unsigned char> { 0xab }), true },
        { "dashes skipped", Guid(std::string("-a-b--cD-")), Guid(std::vector<unsigned char> { 0xab, 0xcd }), true },
        { "other digits", Guid(std::string("zz")), Guid(std::vector<unsigned char> { 0x00 }), true },
        { "sixteen bytes", Guid(sixteen), Guid(std::string("0f1e2d3c-4b5a-4968-8778-695a4b3c2d1e")), true },
        { "same bytes, other length", Guid(std::vector<unsigned char> { 1, 2 }),
            Guid(std::vector<unsigned char> { 1, 2, 0 }), false },
        { "default", Guid(), Guid(std::vector<unsigned char>(16, 0)), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Tested beside == because the two operators must be exact opposites for every pair.
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
    // Printing gives lower case whatever the case of the parsed text.
    EXPECT_EQ(text(Guid(upper)), printed);
    EXPECT_EQ(text(Guid()), "00000000-0000-0000-0000-000000000000");
    // F is 15 and a is 10, so the pair gives 15 * 16 + 10 = 250, which is 0xfa. The result has to
    // be unsigned: as a signed char it would compare as -6.
    EXPECT_EQ(hexPairToChar('F', 'a'), 0xfa);
    EXPECT_EQ(hexDigitToChar('g'), 0);
}

} // namespace
