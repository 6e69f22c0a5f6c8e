#pragma once
// Replacing a file without ever leaving a partial one: the new content is
// written to a temporary file beside the file replaced (same folder, so the
// final rename is atomic), made durable and renamed over it. Until commit()
// succeeds the file is untouched; a temporary file that is not committed is
// removed when the object ends.
//
// A file written over keeps its permission bits, and its owner and group
// where the process may set them; the temporary file has them before any
// content goes in. A symbolic link is followed: the file it names is
// replaced and the link stays. A link that names nothing is an error.

#include <string>

#include <sys/types.h>

class AtomicFile {
public:
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false when the target is a link that
    // names nothing or the folder of the file replaced cannot be written.
    bool open();
    const std::string& temporaryPath() const { return m_temp; }
    // The file that commit() replaces: the target, or the file its link
    // names. Known once open() succeeded.
    const std::string& replacedPath() const { return m_file; }
    // Flushes the temporary file to disk and renames it over the file.
    bool commit();
    void discard();

private:
    bool resolve();
    bool applyMode(int fd, bool final) const;

    std::string m_target;
    std::string m_file;
    std::string m_temp;
    bool m_replaces = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
};
