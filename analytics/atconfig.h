#pragma once
// The analytics writer: turns the stored events into one JSON document with
// the description of the machine, writes it into the output folder and
// sends documents with an HTTP PUT.
//
// The document lives in the process-wide JsonRoot: every writer writes its
// "SysInfo" and "Events" there, so two writers must not import or write at
// the same time. Writers run on their caller's thread.
//
// Uploads go only to http and https addresses and count as sent only for a
// 2xx answer; sessions leave the store only after their document was
// written or sent.

#include <json/json.h>

#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class ATApp;
class ATSysInfo;

// The document of the last import of any writer.
extern Json::Value JsonRoot;

// Receives and drops the response body of silent uploads.
size_t curlWriteFunc(char* data, size_t size, size_t count, void* user);

class ATConfig {
public:
    // Note the order: the upload address comes first. An empty output folder
    // means the working folder.
    ATConfig(std::string uploadAddress, std::string outputFolder, std::string appName, std::string appVersion,
        std::string appBuild);

    // Reads info again and makes it, with the application texts and the
    // client id, the document's "SysInfo".
    void ImportSysInfo(ATSysInfo* info, std::string clientId);
    // Makes the events of the app's store the document's "Events" and
    // collects their session ids.
    void ImportEvents(ATApp* app);

    // Writes the document of the app into the output folder as
    // "<client id>_<time stamp>.json" (through a ".tmp" file, so no file is
    // ever half-written under its name). When removeSessions is true and the
    // file was written, the collected sessions leave the store.
    void WriteJsonFile(ATApp* app, bool removeSessions);
    // Sends the whole text of body to the upload address with a PUT.
    // 1 when the transfer was performed and the answer is 2xx, else 0.
    int PostString(std::istringstream* body);
    // Sends the document of the app; when removeSessions is true and it was
    // sent, the collected sessions leave the store. Returns PostString's
    // result.
    int WriteJsonHttp(ATApp* app, bool removeSessions);
    // Sends a saved document again; 0 when the file cannot be read or parsed.
    int WriteJsonFileHttp(const std::string& path);
    // Sends a document of fresh system information and the given event
    // texts; no store is touched.
    int WriteJsonEventStringsHttp(std::vector<std::string> events, std::string clientId);

    void setSslVerifyPeer(bool verify) { m_verifyPeer = verify; }
    void setSslVerifyHost(long verify) { m_verifyHost = verify; }
    // Whole-transfer time-out; 0 for none.
    void setCurlTimeout(long seconds) { m_timeout = seconds; }
    // File of trusted certificates (PEM); empty for the system's.
    void setSslCaPath(std::string file) { m_caPath = std::move(file); }
    // Drops the response body and the transfer log instead of printing them.
    void setCurlSilent(bool silent) { m_silent = silent; }

private:
    std::string styledDocument() const;
    void removeCollectedSessions(ATApp* app);

    std::string m_outputFolder;
    std::string m_uploadAddress;
    std::string m_appName;
    std::string m_appVersion;
    std::string m_appBuild;
    std::set<std::string> m_sessionIds;
    bool m_verifyPeer = true;
    long m_verifyHost = 2;
    long m_timeout = 0;
    std::string m_caPath;
    bool m_silent = false;
};
