#pragma once
// Replacing a file without ever leaving a partial one: the new content is
// written to a temporary file beside the file replaced (same folder, so the
// final rename is atomic), made durable and renamed over it. Until commit()
// succeeds the file is untouched; a temporary file that is not committed is
// removed when the object ends.
//
// A file written over keeps its permission bits, and its owner and group
// where the process may set them; the temporary file has them before any
// content goes in; the set-user-ID and set-group-ID bits only where the
// owner and the group were kept. A symbolic link is followed: the file it
// names is replaced and the link stays. A link that names nothing, an
// empty path, a target that is not a regular file and a file the process
// may not write (though its folder may be written) are errors.
//
// commit() renames only the file open() made (or, where allowed, a file
// the writer made anew in its place): anything else found under the
// temporary name is left as it is.

#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

class AtomicFile {
public:
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false when the target is a link that
    // names nothing, is not a regular file, is a file the process may not
    // write, or the folder of the file replaced cannot be written.
    bool open();
    const std::string& temporaryPath() const { return m_temp; }
    // The file that commit() replaces: the target, or the file its link
    // names. Known once open() succeeded.
    const std::string& replacedPath() const { return m_file; }
    // For writers that replace the temporary file themselves (write a copy
    // and rename it over temporaryPath()): commit() then takes a new file,
    // still only a regular one with one link owned by the process's user
    // or the replaced file's owner.
    void allowReplacedTemporary() { m_replacedAllowed = true; }
    // Flushes the temporary file to disk and renames it over the file.
    // Where open() found no file, the name is taken only while none is
    // there: a file another program put there meanwhile stays, and commit
    // fails. Where the file system has neither a rename that never
    // replaces nor hard links (FAT, exFAT), the name is claimed with an
    // empty file of the writer's own: that holds until the claim, and
    // after it for a file put there until just before the rename over it.
    bool commit();
    // Why the file must not be replaced, or empty: given the name that
    // holds the file being replaced (empty when there is none) and the
    // name that holds the new content.
    using ReplaceCheck = std::function<std::string(const std::string& replaced, const std::string& written)>;
    // The same, with check asked once the new content is in place: the two
    // files trade names in one step, so a file another program put at the
    // name until then is the one looked at, and a refusal trades them back
    // (the other program's file stays, the new content goes). Where the
    // file system cannot trade names, check is asked just before the
    // rename. The written name given to check reaches the file written
    // whatever its name holds by then.
    bool commit(const ReplaceCheck& check);
    void discard();
    // Why open() or commit() failed.
    const std::string& error() const { return m_error; }

private:
    bool resolve();
    // Renames the temporary file to the name only while nothing is there.
    bool takeFreeName();
    // The same where the file system neither renames without replacing
    // nor makes hard links: the name is claimed with an empty file made
    // only where none is, and the temporary file renamed over it while the
    // name still holds that file.
    bool takeClaimedName();
    bool applyMode(int fd, bool final) const;
    bool isTemporary(const struct stat& st) const;
    bool fail(const char* why);

    std::string m_target;
    std::string m_file;
    std::string m_temp;
    bool m_replaces = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    // The temporary file as open() made it, held open so that its inode
    // number is not given to another file.
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    // Its owner as the file system made it: the process's user, or the
    // one a network or foreign file system maps that user to.
    uid_t m_madeOwner = 0;
    bool m_replacedAllowed = false;
    std::string m_error;
};
