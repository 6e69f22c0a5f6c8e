/*
 * Builds each event as one JSON object and hands its text to the store together with the session
 * id. The constructor settles both ids and reads the machine description before an event can be
 * recorded. The tracking calls then share eventObject for the common fields and eventText for the
 * rendering. The session id goes out twice, inside the JSON and as the store's key; ATConfig reads
 * the one inside to know which sessions to remove, so the two must stay equal.
 */
#include "apptrack.h"

#include <json/json.h>

#include <chrono>
#include <sstream>

#include "guid.h"
#include "persist.h"

namespace {

// These numbers are written into stored events as "EventType"; changing one would change the
// meaning of events already in a store.
enum EventType {
    PlainEvent = 1,
    NumberEvent = 2,
    TextEvent = 3,
};

// Nanoseconds since 1970-01-01 UTC in whole microseconds, as decimal digits.
std::string timeStampText()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    // The clock is cut to microseconds before scaling, so the last three digits are zeros: 1500000
    // microseconds give "1500000000".
    return std::to_string(static_cast<unsigned long long>(micro) * 1000ULL);
}

Json::Value eventObject(EventType type, const std::string& category, const std::string& name, const std::string& sessionId)
{
    Json::Value event(Json::objectValue);
    event["EventType"] = static_cast<int>(type);
    event["category"] = category;
    event["name"] = name;
    event["sessionID"] = sessionId;
    // A present-day stamp has 19 digits, more than a JSON reader based on doubles keeps exactly,
    // so it is stored as a string.
    event["ts"] = timeStampText();
    return event;
}

std::string eventText(const Json::Value& event)
{
    return Json::writeString(Json::StreamWriterBuilder(), event);
}

std::string newIdText()
{
    std::ostringstream text;
    text << IDGenerator.newGuid();
    return text.str();
}

} // namespace

ATApp::ATApp(std::string databasePath)
    : m_persister(std::make_unique<Persister>(databasePath))
{
    GenerateSessionID();
    m_clientId = m_persister->getClientId();
    // The client id names the document files: anything but an identifier
    // (an edited store, a path) counts as none.
    if (!isGuidText(m_clientId)) {
        // A new store also ends up here: it has no client id row, getClientId gives an empty text,
        // and that fails the check.
        GenerateClientID();
        m_persister->setClientId(m_clientId);
    }
    m_sysInfo.GetSysInfo();
}

ATApp::~ATApp() = default;

void ATApp::Start()
{
    EventTrack("session", "session_start");
}

void ATApp::Stop()
{
    EventTrack("session", "session_stop");
}

void ATApp::EventTrack(const std::string& category, const std::string& name)
{
    m_persister->storeEvent(eventText(eventObject(PlainEvent, category, name, m_sessionId)), m_sessionId);
}

void ATApp::EventTrackNum(const std::string& category, const std::string& name, double value)
{
    m_persister->storeEvent(GetJsonEventStringNum(category, name, m_sessionId, value), m_sessionId);
}

void ATApp::EventTrackTxt(const std::string& category, const std::string& name, const std::string& text)
{
    m_persister->storeEvent(GetJsonEventStringTxt(category, name, text, m_sessionId), m_sessionId);
    // The result of storing is not looked at, so a save counts even when its event is lost.
    if (name == "image_saved")
        ++m_saveCounter;
}

int ATApp::GetSaveCounter() const
{
    return m_saveCounter.load();
}

std::string ATApp::GetJsonEventStringNum(
    const std::string& category, const std::string& name, const std::string& sessionId, double value)
{
    Json::Value event = eventObject(NumberEvent, category, name, sessionId);
    event["value"] = value;
    return eventText(event);
}

std::string ATApp::GetJsonEventStringTxt(
    const std::string& category, const std::string& name, const std::string& text, const std::string& sessionId)
{
    Json::Value event = eventObject(TextEvent, category, name, sessionId);
    event["text"] = text;
    return eventText(event);
}

void ATApp::GenerateSessionID()
{
    m_sessionId = newIdText();
}

void ATApp::GenerateClientID()
{
    m_clientId = newIdText();
}
