#pragma once
// Writes bytes into a file as the image writers open it: created or
// truncated in place. Header-only, shared by the AtomicFile tests and their
// probe program.

#include <cstdio>
#include <string>

inline bool writeAll(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
