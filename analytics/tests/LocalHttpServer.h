#pragma once
// A small HTTP/1.1 server for the upload tests, on 127.0.0.1 at a free port
// and on a thread of its own. It records each request and answers with a
// fixed status, or never answers.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
    struct Request {
        std::string requestLine;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    // The body of every answer that may have one.
    static const char* answerBody() { return "local-server-answer"; }

    // status 0: never answer, keep the connection open until destruction.
    explicit LocalHttpServer(int status);
    ~LocalHttpServer();

    int port() const { return m_port; }
    std::string url(const std::string& scheme = "http") const;
    std::vector<Request> requests();
    int connections() const { return m_connections; }

private:
    void run();
    void serve(int socket);

    int m_status;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<int> m_heldOpen;
    std::thread m_thread;
};
