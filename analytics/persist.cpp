#include "persist.h"

#include <sqlite3.h>

#include "analyticslog.h"

namespace {

// Texts of the file format shared with earlier runs; kept byte for byte,
// including "NOT_NULL", "TEST" and the run of blanks.
const char CREATE_TABLES_QUERY[] =
    "CREATE TABLE IF NOT EXISTS metrics(id INTEGER PRIMARY KEY, session_id TEXT NOT NULL, eventdata TEXT NOT_NULL);"
    "                                     "
    "CREATE TABLE IF NOT EXISTS config(id INTEGER PRIMARY KEY, client_id TEST NOT NULL);";
const char INSERT_STMT[] = "INSERT INTO metrics (session_id, eventdata) VALUES (?,?);";
const char COUNT_STMT[] = "SELECT COUNT(*) FROM metrics;";
const char SELECT_STMT[] = "SELECT eventdata FROM metrics;";
const char DELETE_SESSION_STMT[] = "DELETE FROM metrics WHERE session_id=(?);";
const char SELECT_OLDEST_SESSIONID_STMT[] = "SELECT session_id FROM metrics ORDER BY ROWID ASC LIMIT 1;";
const char SELECT_CLIENT_ID_STMT[] = "SELECT client_id FROM config LIMIT 1;";
const char INSERT_CLIENT_ID_STMT[] = "INSERT OR REPLACE INTO config (id, client_id) VALUES (1,?);";
const char VACUUM_STMT[] = "VACUUM";
// Events are written one by one as they happen, on the caller's thread: a
// write-ahead log commits them without waiting for the disk. A crash of the
// program loses none; a power cut may lose the last few.
const char JOURNAL_STMT[] = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

const int kMaxEvents = 1000;

// The code of every operation on a store that could not be opened.
const int kNotOpen = SQLITE_CANTOPEN;

// Text of column 0 of the current row, cut at its first zero byte.
std::string columnText(sqlite3_stmt* statement)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    return text ? std::string(text) : std::string();
}

// Binds a text as UTF-8 with its byte length; SQLite keeps its own copy.
int bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

Persister::Persister(const std::string& path)
{
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        qCWarning(lcAnalytics) << "Cannot open the analytics store" << path.c_str() << ":"
                               << (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_exec(m_db, JOURNAL_STMT, nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, CREATE_TABLES_QUERY, nullptr, nullptr, &m_errorMessage);
    sqlite3_free(m_errorMessage);
    m_errorMessage = nullptr;

    if (sqlite3_prepare_v2(m_db, INSERT_STMT, -1, &m_insertStmt, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, SELECT_STMT, -1, &m_selectStmt, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, COUNT_STMT, -1, &m_countStmt, nullptr) != SQLITE_OK) {
        // Not a database, or one without our tables that cannot get them.
        qCWarning(lcAnalytics) << "Cannot open the analytics store" << path.c_str() << ":"
                               << sqlite3_errmsg(m_db);
        sqlite3_finalize(m_insertStmt);
        sqlite3_finalize(m_selectStmt);
        sqlite3_finalize(m_countStmt);
        m_insertStmt = m_selectStmt = m_countStmt = nullptr;
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    int result = SQLITE_DONE;
    m_eventCount = stepCount(&result);
}

Persister::~Persister()
{
    if (!m_db)
        return;
    sqlite3_finalize(m_insertStmt);
    sqlite3_finalize(m_selectStmt);
    sqlite3_finalize(m_countStmt);
    sqlite3_exec(m_db, VACUUM_STMT, nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

int Persister::stepCount(int* result)
{
    int count = 0;
    if (!m_countStmt) {
        *result = kNotOpen;
        return count;
    }
    sqlite3_reset(m_countStmt);
    while ((*result = sqlite3_step(m_countStmt)) == SQLITE_ROW)
        count = sqlite3_column_int(m_countStmt, 0);
    return count;
}

int Persister::countEvents()
{
    int result = SQLITE_DONE;
    return stepCount(&result);
}

std::vector<std::string> Persister::getEvents()
{
    std::vector<std::string> events;
    if (!m_selectStmt)
        return events;
    sqlite3_reset(m_selectStmt);
    while (sqlite3_step(m_selectStmt) == SQLITE_ROW)
        events.push_back(columnText(m_selectStmt));
    sqlite3_reset(m_selectStmt);
    return events;
}

int Persister::storeEvent(const std::string& eventData, const std::string& sessionId)
{
    if (!m_insertStmt)
        return kNotOpen;
    if (m_eventCount >= kMaxEvents)
        removeOldestSession();

    sqlite3_reset(m_insertStmt);
    bindText(m_insertStmt, 1, sessionId);
    bindText(m_insertStmt, 2, eventData);
    const int result = sqlite3_step(m_insertStmt);
    sqlite3_reset(m_insertStmt);
    // Counted here too, so that one long session cannot grow the store past
    // the limit.
    if (result == SQLITE_DONE)
        ++m_eventCount;
    return result;
}

void Persister::removeOldestSession()
{
    removeSession(readText(SELECT_OLDEST_SESSIONID_STMT));
}

int Persister::removeSession(const std::string& sessionId)
{
    if (!m_db)
        return kNotOpen;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, DELETE_SESSION_STMT, -1, &statement, nullptr) == SQLITE_OK) {
        bindText(statement, 1, sessionId);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);

    int result = SQLITE_DONE;
    m_eventCount = stepCount(&result);
    return result;
}

int Persister::setClientId(const std::string& clientId)
{
    if (!m_db)
        return kNotOpen;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_db, INSERT_CLIENT_ID_STMT, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        bindText(statement, 1, clientId);
        result = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return result;
}

std::string Persister::getClientId()
{
    return readText(SELECT_CLIENT_ID_STMT);
}

std::string Persister::readText(const char* statementText)
{
    std::string text;
    if (!m_db)
        return text;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, statementText, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            text = columnText(statement);
    }
    sqlite3_finalize(statement);
    return text;
}
