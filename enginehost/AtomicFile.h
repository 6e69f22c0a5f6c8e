#pragma once
// Replacing a file without ever leaving a partial one: the new content is
// written to a temporary file beside the target (same folder, so the final
// rename is atomic), made durable and renamed over the target. Until
// commit() succeeds the target is untouched; a temporary file that is not
// committed is removed when the object ends.

#include <string>

class AtomicFile {
public:
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (mode as a new file would get); false when
    // the target's folder cannot be written.
    bool open();
    const std::string& temporaryPath() const { return m_temp; }
    // Flushes the temporary file to disk and renames it over the target.
    bool commit();
    void discard();

private:
    std::string m_target;
    std::string m_temp;
};
