#pragma once
// Named pipes for tests of code that must never open one for reading. One
// watch opens each pipe's writing end every few milliseconds: that succeeds
// only while a reader has the pipe open or waits in open(), and lets that
// reader go (its read then ends empty). The readers met are counted, so a
// test fails where the code under it would have waited for ever. A reader
// that opened and closed at once (O_NONBLOCK) is met through inotify, when
// the pipe is closed. Header-only.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace watchedpipes {

class Watch {
public:
    static Watch& instance()
    {
        static Watch watch;
        return watch;
    }

    // Makes a pipe at path (replacing what is there) and watches it.
    bool make(const std::string& path)
    {
        ::unlink(path.c_str());
        if (::mkfifo(path.c_str(), 0600) != 0)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The watch only ever opens the writing end: a close of an end
        // opened without writing is another reader's.
        if (m_closes >= 0)
            ::inotify_add_watch(m_closes, path.c_str(), IN_CLOSE_NOWRITE);
        m_paths.push_back(path);
        return true;
    }

    // Readers met on any watched pipe since the process started.
    int readers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        alignas(struct inotify_event) char buffer[4096];
        ssize_t got = 0;
        while (m_closes >= 0 && (got = ::read(m_closes, buffer, sizeof(buffer))) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (event->mask & IN_CLOSE_NOWRITE)
                    ++m_readers;
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
        return m_readers.load();
    }

    ~Watch()
    {
        m_stop = true;
        m_thread.join();
        if (m_closes >= 0)
            ::close(m_closes);
    }

private:
    Watch()
        : m_closes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_thread([this] { run(); })
    {
    }

    void run()
    {
        while (!m_stop) {
            std::vector<std::string> paths;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                paths = m_paths;
            }
            for (const std::string& path : paths) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                struct stat st;
                if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                    ++m_readers;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::atomic<int> m_readers { 0 };
    std::atomic<bool> m_stop { false };
    int m_closes; // inotify
    std::thread m_thread; // last: starts once the rest is made
};

inline bool make(const std::string& path)
{
    return Watch::instance().make(path);
}

inline int readers()
{
    return Watch::instance().readers();
}

} // namespace watchedpipes
