#pragma once
// Named pipes for tests of code that must never open one for reading. One
// watch opens each pipe's writing end every few milliseconds: that succeeds
// only while a reader has the pipe open or waits in open(), and lets that
// reader go (its read then ends empty). The readers met are counted, so a
// test fails where the code under it would have waited for ever.
// Header-only.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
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
        m_paths.push_back(path);
        return true;
    }

    // Readers met on any watched pipe since the process started.
    int readers() const { return m_readers.load(); }

    ~Watch()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    Watch()
        : m_thread([this] { run(); })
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
