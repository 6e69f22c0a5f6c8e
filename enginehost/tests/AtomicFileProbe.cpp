// AtomicFile used by another user, for the tests that start this program
// through otheruser::answerAs; it takes the given ids first. Prints what
// came of it:
//   open TARGET FOLDER    "opened", "made a file" (an entry of FOLDER came or
//                         went), "committed" or the reason it failed
//   close TARGET FOLDER   opens, writes "corrected", makes FOLDER read-only,
//                         commits: "committed", "not opened" or the reason
//   write TARGET TEXT     opens, writes TEXT, commits: "yes" or "no"
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "AtomicFile.h"
#include "OtherUser.h"
#include "WriteInPlace.h"

namespace {

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            names.insert(e->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string run(const std::string& what, const std::string& target, const std::string& extra)
{
    AtomicFile write(target);
    if (what == "open") {
        const std::set<std::string> before = entries(extra);
        if (write.open())
            return "opened";
        if (entries(extra) != before)
            return "made a file";
        const std::string why = write.error();
        return write.commit() ? "committed" : why;
    }
    if (what == "close") {
        if (!write.open() || !writeAll(write.temporaryPath(), "corrected") || ::chmod(extra.c_str(), 0555) != 0)
            return "not opened";
        return write.commit() ? "committed" : write.error();
    }
    return write.open() && writeAll(write.temporaryPath(), extra) && write.commit() ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "close") != 0
                         && std::strcmp(argv[1], "write") != 0))
        return 2;
    if (!otheruser::takeGivenIds())
        return 3;
    std::fputs(run(argv[1], argv[2], argv[3]).c_str(), stdout);
    return 0;
}
