#pragma once
// A full disk for tests, one that binds the superuser too: while an object
// lives, files the process writes cannot grow beyond the given size, and a
// write past it fails with EFBIG instead of raising SIGXFSZ. The limit is
// the whole process's: the test writes no other file meanwhile.

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_saved.rlim_cur = m_saved.rlim_max = RLIM_INFINITY;
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit could be set.
    bool active() const { return m_active; }

private:
    rlimit m_saved;
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};
