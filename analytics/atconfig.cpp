/*
 * Gathers system information and stored events in JsonRoot, renders them as styled JSON and
 * delivers the text to a file or an HTTP server. WriteJsonFile and WriteJsonHttp take the same
 * path: ImportSysInfo, ImportEvents, styledDocument, delivery, and after a success the removal of
 * the sessions that ImportEvents noted. WriteJsonEventStringsHttp fills JsonRoot from its caller's
 * texts instead, and WriteJsonFileHttp goes around it with a parsed file. The sending methods all
 * end in PostString, whose 1 or 0 they return.
 */
#include "atconfig.h"

#include <curl/curl.h>
#include <curlpp/Easy.hpp>
#include <curlpp/Infos.hpp>
#include <curlpp/Options.hpp>
#include <curlpp/cURLpp.hpp>

#include <cassert>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <list>
#include <memory>

#include "analyticslog.h"
#include "apptrack.h"
#include "atsysinfo.h"
#include "persist.h"

// Starts as null and becomes an object with the first import. Each import replaces only its own
// member, so "Events" of an earlier import stay until events are imported again.
Json::Value JsonRoot;

namespace {

// A null app or system information is a programming error: debug builds
// stop at an assertion; release builds, which may run inside a host
// process, log this and do nothing.
void logMissing(const char* what, const char* function)
{
    qCWarning(lcAnalytics) << function << ": no" << what << "given; nothing written or sent";
}

// Parses a JSON text with comments allowed; a failed parse leaves whatever
// the parser made of it.
bool parseJson(std::istream& stream, Json::Value* value)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::string errors;
    return Json::parseFromStream(builder, stream, value, &errors);
}

// The parse result is not checked here: a damaged text is not reported, and whatever value the
// parser left goes into the document.
Json::Value parseEvent(const std::string& text)
{
    Json::Value value;
    std::istringstream stream(text);
    parseJson(stream, &value);
    return value;
}

std::string styled(const Json::Value& value)
{
    // StyledWriter is deprecated, but its layout is that of every document
    // written so far.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

} // namespace

size_t curlWriteFunc(char*, size_t size, size_t count, void*)
{
    // libcurl takes a count other than the one it offered as a write error and aborts the
    // transfer, so the full size is reported although nothing is kept.
    return size * count;
}

ATConfig::ATConfig(std::string uploadAddress, std::string outputFolder, std::string appName, std::string appVersion,
    std::string appBuild)
    : m_outputFolder(std::move(outputFolder))
    , m_uploadAddress(std::move(uploadAddress))
    , m_appName(std::move(appName))
    , m_appVersion(std::move(appVersion))
    , m_appBuild(std::move(appBuild))
{
}

void ATConfig::ImportSysInfo(ATSysInfo* info, std::string clientId)
{
    assert(info && "atSysInfo");
    if (!info)
        return logMissing("atSysInfo", __func__);
    // Reading again here gives the document's "ts" and the file name in WriteJsonFile the same
    // time stamp.
    info->GetSysInfo();

    Json::Value sysInfo(Json::objectValue);
    sysInfo["AppBuild"] = m_appBuild;
    sysInfo["AppName"] = m_appName;
    sysInfo["AppVersion"] = m_appVersion;
    sysInfo["ClientID"] = clientId;
    sysInfo["CpuBits"] = info->GetCpuBits();
    sysInfo["CpuCount"] = info->GetCpuCount();
    sysInfo["CpuName"] = info->GetCpuName();
    sysInfo["CpuVendor"] = info->GetCpuVendor();
    Json::Value displays; // null without displays
    for (const ATSysInfo::DisplayGeometry& display : info->GetDisplayGeometries()) {
        Json::Value geometry(Json::objectValue);
        geometry["Height"] = Json::UInt(display.second);
        geometry["Width"] = Json::UInt(display.first);
        // The first append turns the null value into an array, so a reader of the document meets
        // null, not an empty array, when there are no displays.
        displays.append(geometry);
    }
    sysInfo["DisplayGeometries"] = displays;
    sysInfo["LocaleCountry"] = info->GetLocaleCountry();
    sysInfo["LocaleLanguage"] = info->GetLocaleLanguage();
    sysInfo["OsBits"] = info->GetOsBits();
    sysInfo["OsName"] = info->GetOsName();
    sysInfo["OsVersion"] = info->GetOsVersion();
    sysInfo["RamTotal"] = Json::UInt64(info->GetRamTotal());
    sysInfo["ts"] = std::to_string(info->GetTimeStamp());
    JsonRoot["SysInfo"] = sysInfo;
}

void ATConfig::ImportEvents(ATApp* app)
{
    assert(app);
    if (!app)
        return logMissing("app", __func__);
    Json::Value events; // null without events
    for (const std::string& text : app->GetPersister()->getEvents()) {
        const Json::Value event = parseEvent(text);
        events.append(event);
        // Looking up a member by name is valid only on an object or null. An event that parsed to
        // something else, such as an array or a number, must not reach the lookup.
        const Json::Value& sessionId = event.isObject() ? event["sessionID"] : Json::Value::nullSingleton();
        // Many events share one session id; the set keeps it once, so removal needs one call per
        // session.
        m_sessionIds.insert(sessionId.isString() ? sessionId.asString() : std::string());
    }
    JsonRoot["Events"] = events;
}

std::string ATConfig::styledDocument() const
{
    return styled(JsonRoot);
}

void ATConfig::removeCollectedSessions(ATApp* app)
{
    // Deletion goes by session, not by event. Nothing may record into these sessions between the
    // import and this loop, or the new event would be deleted without having been delivered.
    for (const std::string& sessionId : m_sessionIds)
        app->GetPersister()->removeSession(sessionId);
}

void ATConfig::WriteJsonFile(ATApp* app, bool removeSessions)
{
    assert(app);
    if (!app)
        return logMissing("app", __func__);
    ImportSysInfo(app->GetSysInfo(), app->GetClientID());
    ImportEvents(app);

    // Must follow the import, which refreshes the time stamp. A stamp of 1500000000 gives a name
    // ending in "_1500000000.json".
    const std::string name = app->GetClientID() + "_" + std::to_string(app->GetSysInfo()->GetTimeStamp()) + ".json";
    // With an empty folder the "/" has to be left out too, or the path would point to the root of
    // the file system.
    const std::string path = m_outputFolder.empty() ? name : m_outputFolder + "/" + name;
    // The temporary file lies in the target's folder, so the rename stays within one file system
    // and can replace the name in one step.
    const std::string temporary = path + ".tmp";

    bool written = false;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file) {
            file << styledDocument();
            // Closing flushes the buffer, so an error such as a full disk may show only now;
            // fail() has to be asked after it.
            file.close();
            written = !file.fail();
        }
    }
    // The rename is tried only after a complete write, so a failed one leaves an older file of
    // that name untouched.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        qCWarning(lcAnalytics) << "Cannot write the analytics document" << path.c_str();
        std::remove(temporary.c_str());
        // Leaving here skips the removal; the events stay in the store for a later attempt.
        return;
    }
    if (removeSessions)
        removeCollectedSessions(app);
}

int ATConfig::PostString(std::istringstream* body)
{
    assert(body);
    if (!body) {
        logMissing("body", __func__);
        return 0;
    }
    // str() returns the whole text however much has been read, while the upload reads from the
    // stream's current position. The caller must pass an unread stream, or the announced length
    // would exceed what follows.
    const std::string text = body->str();
    const long length = static_cast<long>(text.size());

    try {
        // Sets up libcurl for this scope; declared before the request so that it is destroyed
        // after it.
        curlpp::Cleanup cleanup;
        curlpp::Easy request;
        request.setOpt(curlpp::options::Verbose(true));
        // The request reads its body from this stream during perform(), so body must stay alive
        // until then; InfileSize tells libcurl how many bytes to expect.
        request.setOpt(curlpp::options::ReadStream(body));
        request.setOpt(curlpp::options::InfileSize(length));
        request.setOpt(curlpp::options::Upload(true));
        request.setOpt(curlpp::options::HttpHeader(std::list<std::string> {
            "Content-Type: application/json", "Content-Length: " + std::to_string(length) }));
        request.setOpt(curlpp::options::Url(m_uploadAddress));
        // Nothing but http and https, also after a redirect: libcurl would
        // write a file:// "upload" to disk.
        request.setOpt(curlpp::OptionTrait<std::string, CURLOPT_PROTOCOLS_STR>("http,https"));
        request.setOpt(curlpp::OptionTrait<std::string, CURLOPT_REDIR_PROTOCOLS_STR>("http,https"));
        request.setOpt(curlpp::options::SslVerifyPeer(m_verifyPeer));
        // At level 2, the default of m_verifyHost, libcurl requires the certificate to name the
        // host.
        request.setOpt(curlpp::options::SslVerifyHost(m_verifyHost));
        if (m_silent) {
            request.setOpt(curlpp::options::WriteFunctionCurlFunction(curlWriteFunc));
            // Replaces the Verbose(true) set above; the later setting of an option wins.
            request.setOpt(curlpp::options::Verbose(false));
        }
        // Unset, the option means no limit to libcurl, so zero and negative values both give an
        // unlimited transfer.
        if (m_timeout > 0)
            request.setOpt(curlpp::options::Timeout(m_timeout));
        if (!m_caPath.empty())
            request.setOpt(curlpp::options::CaInfo(m_caPath));

        // Throws when the transfer itself fails, such as on a refused connection. An HTTP error
        // answer returns normally, which is why the status is checked next.
        request.perform();

        const long status = curlpp::infos::ResponseCode::get(request);
        // A 204 counts as sent; a 302 or a 404 does not.
        if (status < 200 || status > 299) {
            qCWarning(lcAnalytics) << "Analytics upload refused with HTTP status" << status;
            return 0;
        }
        return 1;
    } catch (const std::exception& error) {
        if (!m_silent)
            std::cout << error.what() << std::endl;
        qCWarning(lcAnalytics) << "Analytics upload failed:" << error.what();
        return 0;
    }
}

int ATConfig::WriteJsonHttp(ATApp* app, bool removeSessions)
{
    assert(app);
    if (!app) {
        logMissing("app", __func__);
        return 0;
    }
    ImportSysInfo(app->GetSysInfo(), app->GetClientID());
    ImportEvents(app);
    std::istringstream body(styledDocument());
    const int sent = PostString(&body);
    // After a failed upload the sessions stay, so the next call sends their events again along
    // with newer ones.
    if (removeSessions && sent == 1)
        removeCollectedSessions(app);
    return sent;
}

int ATConfig::WriteJsonFileHttp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Json::Value document;
    if (!file || !parseJson(file, &document)) {
        qCWarning(lcAnalytics) << "Cannot read the analytics document" << path.c_str() << "; nothing sent";
        return 0;
    }
    // The parsed document is rendered anew, so the bytes sent may differ from those in the file.
    // JsonRoot is not changed.
    std::istringstream body(styled(document));
    return PostString(&body);
}

int ATConfig::WriteJsonEventStringsHttp(std::vector<std::string> events, std::string clientId)
{
    // Only the description is local: the import below still overwrites "SysInfo" in JsonRoot, and
    // "Events" follows. The collected session ids stay as they were.
    ATSysInfo info;
    ImportSysInfo(&info, clientId);
    Json::Value parsed; // null without events
    for (const std::string& text : events)
        parsed.append(parseEvent(text));
    JsonRoot["Events"] = parsed;
    std::istringstream body(styledDocument());
    return PostString(&body);
}
