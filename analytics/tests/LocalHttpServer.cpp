/*
 * Serves test uploads one connection at a time on a background thread. The constructor binds and
 * listens before it starts the thread, so the port is known and clients can connect as soon as it
 * returns. run accepts a connection and hands it to serve, which reads one request, records it
 * under the mutex and then answers or keeps the socket. Waiting is cut into polls of 100 ms so
 * that the stop flag is seen soon.
 */
#include "LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits up to 100 ms for data; false when the server stops meanwhile or the
// peer closed.
bool readSome(int socket, std::string* data, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd entry { socket, POLLIN, 0 };
        const int ready = poll(&entry, 1, 100);
        if (ready < 0)
            return false;
        // A poll that runs out goes round again, so a silent peer is waited for until the stop
        // flag is set.
        if (ready == 0)
            continue;
        char buffer[4096];
        const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            return false;
        data->append(buffer, static_cast<size_t>(count));
        return true;
    }
    return false;
}

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    // Lines are split at "\n", so a "\r" is left at their end: for " 12\r" start is 1, end is 2
    // and the result is "12".
    const size_t end = text.find_last_not_of(" \t\r");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

void sendAll(int socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t count = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
}

} // namespace

LocalHttpServer::LocalHttpServer(int status)
    : m_status(status)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_stop = true;
    // The thread fills m_heldOpen without a lock, so it must have ended before the sockets are
    // closed.
    m_thread.join();
    for (const int socket : m_heldOpen)
        close(socket);
    close(m_listener);
}

std::string LocalHttpServer::url(const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/upload";
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::run()
{
    while (!m_stop) {
        pollfd entry { m_listener, POLLIN, 0 };
        if (poll(&entry, 1, 100) <= 0)
            continue;
        const int socket = accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        ++m_connections;
        serve(socket);
    }
}

void LocalHttpServer::serve(int socket)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    // The blank line may be split over two reads, so all the data so far is searched again after
    // each.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readSome(socket, &data, m_stop)) {
            close(socket);
            return;
        }
    }

    Request request;
    std::istringstream head(data.substr(0, headerEnd));
    std::getline(head, request.requestLine);
    request.requestLine = trimmed(request.requestLine);
    std::string line;
    while (std::getline(head, line)) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[lower(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    }
    // Such a client holds its body back until it gets this interim answer.
    if (lower(request.headers["expect"]) == "100-continue")
        sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");
    const size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    // The reads may already have brought part of the body along; the 4 skips the blank line's
    // "\r\n\r\n".
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length && readSome(socket, &request.body, m_stop)) {
    }
    {
        // Recorded before answering, so a client that has its answer finds the request in
        // requests().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }

    if (m_status == 0) {
        m_heldOpen.push_back(socket);
        return;
    }
    // A 204 answer must not have a body, so it gets no content headers either.
    const std::string body = m_status == 204 ? std::string() : std::string(answerBody());
    std::string answer = "HTTP/1.1 " + std::to_string(m_status) + " Test\r\nConnection: close\r\n";
    if (m_status != 204)
        answer += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "\r\n" + body;
    sendAll(socket, answer);
    close(socket);
}
