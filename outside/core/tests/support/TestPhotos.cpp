/*
 * Makes photographs available to the tests by running fetch scripts as child processes, and loads
 * the listed ones into a set shared by the whole process. Each folder function delegates to one
 * helper, which returns a folder only if its probe file can be opened. The shared set is built on
 * first use: names from the list, then the folder, then each picture decoded and reduced. An empty
 * result means failure at any of these steps, and the reason travels along in a string.
 */
#include "TestPhotos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "PhotoIO.h"
#include "QualityPhotos.h"

namespace vxmtest {

namespace {

// The script runs unless the probe file is there; with `always` it runs
// anyway (it checks for itself whether its folder is up to date).
std::string fetched(const char* script, const char* subfolder, const char* probeName, const char* what, std::string* why,
    bool always = false)
{
    const std::string cache = std::string(VXM_TEST_BUILD_DIR) + "/test-photos";
    const std::string folder = cache + "/" + subfolder;
    const std::string probe = folder + "/" + probeName;
    if (FILE* f = always ? nullptr : std::fopen(probe.c_str(), "rb")) {
        std::fclose(f);
        return folder;
    }
    const std::string path = std::string(VXM_TEST_SOURCE_DIR) + "/scripts/" + script;
    const pid_t pid = fork();
    if (pid == 0) {
        // The paths go to bash as separate arguments, so spaces in them need no quoting. The
        // script receives the cache folder, not the subfolder, as its first argument.
        execl("/bin/bash", "bash", path.c_str(), cache.c_str(), static_cast<char*>(nullptr));
        // Reached only if bash could not be started. _exit skips the exit handlers and stdio
        // buffers copied from the parent, and 127 makes the check below report a failure.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (why)
            *why = std::string("could not fetch ") + what + " (scripts/" + script + " failed)";
        return {};
    }
    // A script that succeeds is not enough: the probe file must be there as well.
    if (FILE* f = std::fopen(probe.c_str(), "rb")) {
        std::fclose(f);
        return folder;
    }
    if (why)
        *why = std::string(what) + " are missing after fetching";
    return {};
}

} // namespace

std::string testPhotoFolder(std::string* why)
{
    return fetched("fetch-test-photos.sh", "skimage-data", "astronaut.png", "python3-skimage's photographs", why);
}

std::string widerPhotoFolder(std::string* why)
{
    // The list of photographs may have changed since they were copied.
    return fetched("fetch-wider-photos.sh", "wider", ".complete", "the wider set of photographs", why, true);
}

std::string facePhotoFolder(std::string* why)
{
    return fetched("fetch-face-photos.sh", "faces", ".complete", "the photographs with faces", why);
}

std::vector<std::string> listedPhotoNames(const std::string& set, std::string* why)
{
    const std::string path = std::string(VXM_TEST_SOURCE_DIR) + "/outside/core/tests/data/photographs.txt";
    std::ifstream in(path);
    if (!in) {
        if (why)
            *why = "cannot read " + path;
        return {};
    }
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        // The first two fields are the set and the file name, and further ones are ignored: "tune
        // a.png more" adds a.png to "tune". Blank lines and lines with a single field are skipped.
        if (!(fields >> kind >> name) || kind[0] == '#')
            continue;
        if (kind == set)
            names.push_back(name);
    }
    if (names.empty() && why)
        *why = path + " lists no photograph of the set " + set;
    return names;
}

bool testPhotosRequired()
{
    // Only the exact text "true" counts; CI=1 leaves the photographs optional.
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

const CheckPhotos& CheckPhotos::get()
{
    // Built once, on the first call, so a failure is also kept for the rest of the process.
    static const CheckPhotos photos;
    return photos;
}

CheckPhotos::CheckPhotos()
{
    // VXM_PHOTO_SET=tune runs the same checks on the tune set, for tuning.
    const char* set = std::getenv("VXM_PHOTO_SET");
    // An empty VXM_PHOTO_SET counts as unset.
    const std::vector<std::string> names = listedPhotoNames(set && *set ? set : "check", &why);
    // Without names nothing is fetched, and why keeps the reason given by the list.
    const std::string folder = names.empty() ? std::string() : widerPhotoFolder(&why);
    if (folder.empty())
        return;
    for (const std::string& name : names) {
        Rgb8 photo;
        std::string error;
        if (!loadPhoto(folder + "/" + name, &photo, &error)) {
            why = error;
            // All or nothing: one unreadable picture empties the map, so no check measures a
            // partial set.
            photos.clear();
            return;
        }
        photos[name] = reduced(photo, kWiderPhotoSide);
    }
}

} // namespace vxmtest
