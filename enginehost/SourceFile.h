#pragma once
// The one way a photograph's file is opened for reading. Only a regular
// file is opened: a pipe, socket, device or folder at the name is refused
// before any open, and the open itself never waits (O_NONBLOCK), so a read
// never hangs on what another program holds open. Libraries that open a
// path themselves (exiv2, libraw) are handed only a path check() passed.

#include <cstdio>
#include <string>

class SourceFile {
public:
    SourceFile() = delete;

    // The reason given for anything at the name but a regular file.
    static const char* const kNotRegular;

    // A descriptor for reading the regular file at path (close-on-exec), or
    // -1 with the reason in *reason: kNotRegular, or the system's text for a
    // name that cannot be opened.
    static int open(const std::string& path, std::string* reason = nullptr);
    // As open(), as a stream for fread; null with the reason.
    static std::FILE* openStream(const std::string& path, std::string* reason = nullptr);
    // Whether open() gives a descriptor; nothing stays open.
    static bool check(const std::string& path, std::string* reason = nullptr);
};
