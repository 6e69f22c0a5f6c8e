#pragma once
// File operations on paths given as text. Operations that change the disk
// report success as a bool, write no messages and never throw; a partly
// done folder copy is left as it is. Renames need source and target on the
// same volume.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class FileUtils {
public:
    FileUtils() = delete;

    // What a file is on disk at one moment (links followed), to tell later
    // whether it was replaced or changed.
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;

        bool sameFile(const Stamp& other) const
        {
            return exists && other.exists && device == other.device && inode == other.inode;
        }
        bool operator==(const Stamp& other) const
        {
            return exists == other.exists && device == other.device && inode == other.inode && size == other.size
                && modifiedNs == other.modifiedNs;
        }
    };
    static Stamp stampOf(const QString& path);

    // What a file held at one read: the file it was (its stamp) and a
    // digest of its bytes, both from one open.
    struct Content {
        Stamp stamp;
        QByteArray digest; // empty when the file could not be read
        // Why it could not be read (not a regular file, no permission, a
        // link loop, a read error); empty when nothing is at the name.
        QString readError;
        bool isRead() const { return !digest.isEmpty(); }
        bool sameBytes(const Content& other) const { return isRead() && digest == other.digest; }
    };
    // Reads the file once; with copyTo, its bytes also go into that new
    // file (never one that exists), and copied says whether they all did,
    // copyError why not. A failed copy is removed.
    static Content contentOf(const QString& path, const QString& copyTo = QString(), bool* copied = nullptr,
        QString* copyError = nullptr);
    // One text for every name of one file: the device and inode of an
    // existing file (also through links, symbolic or hard), else the
    // cleaned absolute name. Empty for an empty name.
    static QString identityOf(const QString& path);

    // False for an empty path; true when the folder that is to hold the
    // file exists or could be created (with missing parents).
    static bool mkdirForFile(const QString& path);
    // Replaces `to` when it exists; its folder must exist.
    static bool forceRename(const QString& from, const QString& to);
    // As forceRename, creating the target's folder first.
    static bool forcedMoveFile(const QString& from, const QString& to);
    // Copies a file into targetFolder (created when missing), or a folder
    // tree into targetFolder/<folder name>. Existing targets make it fail.
    static bool cp(const QString& source, const QString& targetFolder);
    // Copies the folder tree into targetFolder/<folder name>; with
    // overwrite, existing files are replaced. Hidden entries are skipped;
    // the first failed copy ends the walk.
    static bool copyDir(const QString& source, const QString& targetFolder, bool overwrite);
    static QString relativePath(const QString& folder, const QString& path);
    // True when both are existing folders and `path` is `folder` or lies
    // inside it (canonical paths, case-sensitive).
    static bool directoryContains(const QString& folder, const QString& path);
    // Expands a leading "~/" to the home folder.
    static QString expandHome(const QString& path);
    // Creates the file, or empties it, through an open for writing.
    static bool touchFile(const QString& path);

private:
    static bool copyDirectory(const QString& source, const QString& targetFolder);
};
