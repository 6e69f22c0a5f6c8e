// The event store: its file format, the limit of 1000 events, the client id
// row and stores that cannot be opened.

#include "persist.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The schema of stores written by earlier runs, as SQLite keeps it.
const char kMetricsSchema[] =
    "CREATE TABLE metrics(id INTEGER PRIMARY KEY, session_id TEXT NOT NULL, eventdata TEXT NOT_NULL)";
// SQLite keeps the text of a CREATE TABLE statement as it was given, and the tests compare it
// letter by letter. Both constants must therefore stay exactly as they are, down to the type words
// and spaces.
const char kConfigSchema[] = "CREATE TABLE config(id INTEGER PRIMARY KEY, client_id TEST NOT NULL)";

// Direct access to a store file, beside the store under test.
class RawDb {
public:
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~RawDb() { sqlite3_close(m_db); }

    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    std::vector<std::vector<std::string>> rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* statement = nullptr;
        // When preparing fails, statement stays null: the loop is skipped, finalizing null does
        // nothing, and the caller gets no rows.
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                // sqlite3_column_text returns a null pointer for an SQL NULL, which a std::string
                // must not be built from.
                row.push_back(text ? text : "<null>");
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

    // Events per session id.
    std::map<std::string, int> sessionCounts()
    {
        std::map<std::string, int> counts;
        for (const auto& row : rows("SELECT session_id, COUNT(*) FROM metrics GROUP BY session_id"))
            counts[row[0]] = std::stoi(row[1]);
        return counts;
    }

    // A store as an earlier run left it: the schema, then rows alternating
    // between sessions "A" and "B", "A" first.
    void makeEarlierStore(int rows)
    {
        exec(std::string(kMetricsSchema) + ";" + kConfigSchema + ";");
        // One transaction for all rows, so that SQLite syncs to disk once and not after each of up
        // to 1000 inserts.
        exec("BEGIN");
        // Even numbers go to "A", so an odd row count gives it one more: 999 rows are 500 of "A"
        // and 499 of "B".
        for (int i = 0; i < rows; ++i) {
            exec("INSERT INTO metrics (session_id, eventdata) VALUES ('" + std::string(i % 2 ? "B" : "A")
                + "', '{\"n\":" + std::to_string(i) + "}')");
        }
        exec("COMMIT");
    }

private:
    sqlite3* m_db = nullptr;
};

class PersisterTest : public ::testing::Test {
protected:
    std::string storePath() const { return m_dir.filePath(QStringLiteral("metrics.db")).toStdString(); }

    // Made anew for each test, so each starts without a store file.
    QTemporaryDir m_dir;
};

TEST_F(PersisterTest, NewFileHoldsBothTablesWithTheSharedSchema)
{
    {
        // The inner block closes the store before the file is read directly.
        Persister store(storePath());
        EXPECT_EQ(store.countEvents(), 0);
        EXPECT_EQ(store.getClientId(), "");
    }
    RawDb db(storePath());
    const auto schema = db.rows("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name");
    ASSERT_EQ(schema.size(), 2u);
    EXPECT_EQ(schema[0][0], "config");
    EXPECT_EQ(schema[0][1], kConfigSchema);
    EXPECT_EQ(schema[1][0], "metrics");
    EXPECT_EQ(schema[1][1], kMetricsSchema);
}

// Opening must leave existing tables alone: the rows, the client id and the schema text are the
// same afterwards, and a new event is added behind the old ones.
TEST_F(PersisterTest, StoreOfAnEarlierRunKeepsItsRowsAndClientId)
{
    {
        RawDb db(storePath());
        db.makeEarlierStore(3);
        db.exec("INSERT INTO config (id, client_id) VALUES (1, '0f1e2d3c-4b5a-4968-8778-695a4b3c2d1e')");
    }
    {
        Persister store(storePath());
        EXPECT_EQ(store.countEvents(), 3);
        EXPECT_EQ(store.getEvents(), (std::vector<std::string>{ "{\"n\":0}", "{\"n\":1}", "{\"n\":2}" }));
        EXPECT_EQ(store.getClientId(), "0f1e2d3c-4b5a-4968-8778-695a4b3c2d1e");
        EXPECT_EQ(store.storeEvent("{\"n\":3}", "C"), SQLITE_DONE);
    }
    RawDb db(storePath());
    EXPECT_EQ(db.rows("SELECT sql FROM sqlite_master WHERE name='metrics'")[0][0], kMetricsSchema);
    // Ordered by id, the last row is the one stored most recently.
    EXPECT_EQ(db.rows("SELECT eventdata FROM metrics ORDER BY id").back()[0], "{\"n\":3}");
}

struct LimitCase {
    const char* name;
    int rowsAtOpening; // alternating "A" and "B", "A" first
    int eventsOfC;
    std::map<std::string, int> expected;
};

class PersisterLimitTest : public PersisterTest, public ::testing::WithParamInterface<LimitCase> {
};

TEST_P(PersisterLimitTest, OldestWholeSessionGoesOnceTheLimitIsReached)
{
    const LimitCase& c = GetParam();
    if (c.rowsAtOpening > 0) {
        RawDb db(storePath());
        db.makeEarlierStore(c.rowsAtOpening);
    }
    Persister store(storePath());
    int largest = 0;
    for (int i = 0; i < c.eventsOfC; ++i) {
        ASSERT_EQ(store.storeEvent("{}", "C"), SQLITE_DONE);
        // Measured after each event, because a removal lowers the count again and a final look at
        // the file would not show that the limit had been passed in between.
        largest = std::max(largest, store.countEvents());
    }
    EXPECT_LE(largest, 1000);
    // The store is still open here; the second connection sees its rows because each insert is
    // committed by then.
    RawDb db(storePath());
    EXPECT_EQ(db.sessionCounts(), c.expected);
}

// With 999 rows the first "C" makes 1000; the second finds the limit reached, drops the 500 rows
// of "A" and leaves 499 + 2. With 1000 rows the first "C" already drops them, leaving 500 + 1. In
// the last case event 1001 removes the 1000 before it, its own session's, and events 1001 to 1500
// make 500.
INSTANTIATE_TEST_SUITE_P(Cases, PersisterLimitTest,
    ::testing::Values(
        // 1000 after the first event; the second removes all of "A", whose
        // rows lie between those of "B".
        LimitCase { "OpenedWith999", 999, 2, { { "B", 499 }, { "C", 2 } } },
        LimitCase { "OpenedWith1000", 1000, 1, { { "B", 500 }, { "C", 1 } } },
        // The one session is the oldest: it starts again from nothing.
        LimitCase { "OneSessionOf1500", 0, 1500, { { "C", 500 } } }),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A second client id replaces the first in the row with id 1; no other row is added.
TEST_F(PersisterTest, ClientIdHasOneRow)
{
    Persister store(storePath());
    EXPECT_EQ(store.setClientId("first"), SQLITE_DONE);
    EXPECT_EQ(store.setClientId("second"), SQLITE_DONE);
    EXPECT_EQ(store.getClientId(), "second");
    RawDb db(storePath());
    EXPECT_EQ(db.rows("SELECT id, client_id FROM config"), (std::vector<std::vector<std::string>>{ { "1", "second" } }));
}

TEST_F(PersisterTest, EventsAreReadUpToAZeroByte)
{
    Persister store(storePath());
    // The length of 5 is needed: built from the literal alone, the string would already end at the
    // zero byte. The insert takes all of it, and reading back gives "ab".
    ASSERT_EQ(store.storeEvent(std::string("ab\0cd", 5), "S"), SQLITE_DONE);
    // Quotes and SQL in the event or the session id must be stored as plain text. If they became
    // part of a statement, the insert would fail or the table would be gone for the reads below.
    ASSERT_EQ(store.storeEvent("it's \"quoted\"; DROP TABLE metrics;", "S'); --"), SQLITE_DONE);
    EXPECT_EQ(store.getEvents(), (std::vector<std::string>{ "ab", "it's \"quoted\"; DROP TABLE metrics;" }));
    EXPECT_EQ(store.removeSession("S'); --"), SQLITE_DONE);
    // Only the session with exactly that id is removed; the event of "S" stays.
    EXPECT_EQ(store.getEvents(), std::vector<std::string> { "ab" });
}

std::vector<std::string> g_warnings;

// Collects the texts in a global, since a Qt message handler is a plain function pointer without
// state of its own.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.push_back(message.toStdString());
}

struct UnusableCase {
    const char* name;
    bool directory; // else a file that is not a database
};

class PersisterUnusableTest : public PersisterTest, public ::testing::WithParamInterface<UnusableCase> {
};

// A store that cannot be used must answer each call with its failure value, warn once in all and
// leave what lies at the path as it was.
TEST_P(PersisterUnusableTest, OperationsFailWithoutTouchingTheFile)
{
    const std::string path = storePath();
    // The line has 46 bytes, 920 in all, so the file is longer than the 100-byte header that
    // starts an SQLite database.
    const QByteArray junk = QByteArrayLiteral("this is not a database, and it stays as it is\n").repeated(20);
    if (GetParam().directory) {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("metrics.db")));
    } else {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }

    // The list outlives a single case, so warnings of the case before must go first.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
    {
        // Built and destroyed while the handler is installed, so warnings from opening and closing
        // count as well.
        Persister store(path);
        EXPECT_EQ(store.countEvents(), 0);
        EXPECT_TRUE(store.getEvents().empty());
        EXPECT_EQ(store.getClientId(), "");
        EXPECT_NE(store.storeEvent("{}", "S"), SQLITE_DONE);
        EXPECT_NE(store.setClientId("id"), SQLITE_DONE);
        EXPECT_NE(store.removeSession("S"), SQLITE_DONE);
        // There is no return value to check; the call only has to come back without another
        // warning.
        store.removeOldestSession();
    }
    qInstallMessageHandler(previous);

    // One warning for the whole life of the store, however many calls fail, and it names the path.
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find(path), std::string::npos) << g_warnings[0];
    if (!GetParam().directory) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), junk);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PersisterUnusableTest,
    ::testing::Values(UnusableCase { "Directory", true }, UnusableCase { "NotADatabase", false }),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

} // namespace
