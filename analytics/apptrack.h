#pragma once
// One analytics session of the running program. It owns the event store,
// has a new random session id, keeps the installation's client id (made
// once and kept in the store) and the description of the machine, and
// records events: each becomes a small JSON text stored under the session id.
//
// Recording never fails towards the caller: an event the store cannot take
// is lost. A session is used from one thread; only the save counter may be
// read from any thread.

#include <atomic>
#include <memory>
#include <string>

#include "atsysinfo.h"

class Persister;

class ATApp {
public:
    // Opens the store at databasePath. A stored client id that is not the
    // text form of an identifier is replaced by a new one, which is stored.
    explicit ATApp(std::string databasePath);
    ~ATApp();

    ATApp(const ATApp&) = delete;
    ATApp& operator=(const ATApp&) = delete;

    // The events "session" / "session_start" and "session_stop".
    void Start();
    void Stop();

    // Plain, number and text events of this session.
    void EventTrack(const std::string& category, const std::string& name);
    void EventTrackNum(const std::string& category, const std::string& name, double value);
    // A name of exactly "image_saved" also counts one save.
    void EventTrackTxt(const std::string& category, const std::string& name, const std::string& text);
    // The number of "image_saved" text events recorded through this object.
    int GetSaveCounter() const;

    // The JSON text of a number or a text event of the given session.
    static std::string GetJsonEventStringNum(
        const std::string& category, const std::string& name, const std::string& sessionId, double value);
    static std::string GetJsonEventStringTxt(
        const std::string& category, const std::string& name, const std::string& text, const std::string& sessionId);

    // Replace the session id or the client id by a new identifier; the new
    // client id is not stored.
    void GenerateSessionID();
    void GenerateClientID();

    const std::string& GetSessionID() const { return m_sessionId; }
    const std::string& GetClientID() const { return m_clientId; }
    ATSysInfo* GetSysInfo() { return &m_sysInfo; }
    Persister* GetPersister() { return m_persister.get(); }

private:
    std::string m_sessionId;
    std::string m_clientId;
    ATSysInfo m_sysInfo;
    std::unique_ptr<Persister> m_persister;
    std::atomic<int> m_saveCounter { 0 };
};
