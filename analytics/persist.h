#pragma once
// The local store of usage events: one SQLite file holding every event that
// has not been written out yet (its JSON text and the id of the session that
// recorded it) and the installation's client id.
//
// The file format is shared with earlier runs: the schema and statement texts
// are fixed. A store that cannot be opened blocks nothing: the count is 0, no
// events come back, the client id is empty and storing returns an error code.
// A store belongs to the thread of its owner; it has no locking of its own.

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Persister {
public:
    // Opens or creates the database file at path and creates the tables
    // when they are missing.
    explicit Persister(const std::string& path);
    // Compacts the file, then closes it.
    ~Persister();

    Persister(const Persister&) = delete;
    Persister& operator=(const Persister&) = delete;

    // The number of stored events, read from the file.
    int countEvents();
    // Every stored event text in storing order, each cut at its first zero
    // byte.
    std::vector<std::string> getEvents();
    // Stores one event. When the store already holds 1000 events, every event
    // of the session that stored the oldest row goes first. Returns the
    // SQLite code of the insert (SQLITE_DONE on success).
    int storeEvent(const std::string& eventData, const std::string& sessionId);
    // Removes every event of the session that stored the oldest row.
    void removeOldestSession();
    // Removes every event of the session; returns the SQLite code of the
    // count that follows (SQLITE_DONE normally).
    int removeSession(const std::string& sessionId);
    // Stores the client id in the one config row; returns the SQLite code.
    int setClientId(const std::string& clientId);
    // The stored client id, or empty text when there is none.
    std::string getClientId();

private:
    // Runs a statement that reads one text column; the last row read wins.
    std::string readText(const char* statement);
    // Steps the kept count statement; the last row read wins.
    int stepCount(int* result);

    sqlite3* m_db = nullptr;
    char* m_errorMessage = nullptr;
    sqlite3_stmt* m_insertStmt = nullptr;
    sqlite3_stmt* m_selectStmt = nullptr;
    sqlite3_stmt* m_countStmt = nullptr;
    int m_eventCount = 0;
};
