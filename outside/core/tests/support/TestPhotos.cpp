#include "TestPhotos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace vxmtest {

std::string testPhotoFolder(std::string* why)
{
    const std::string cache = std::string(VXM_TEST_BUILD_DIR) + "/test-photos";
    const std::string folder = cache + "/skimage-data";
    const std::string probe = folder + "/astronaut.png";
    if (FILE* f = std::fopen(probe.c_str(), "rb")) {
        std::fclose(f);
        return folder;
    }
    const std::string script = std::string(VXM_TEST_SOURCE_DIR) + "/scripts/fetch-test-photos.sh";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/bash", "bash", script.c_str(), cache.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (why)
            *why = "could not fetch python3-skimage's photographs (scripts/fetch-test-photos.sh failed)";
        return {};
    }
    if (FILE* f = std::fopen(probe.c_str(), "rb")) {
        std::fclose(f);
        return folder;
    }
    if (why)
        *why = "python3-skimage's photographs are missing after fetching";
    return {};
}

bool testPhotosRequired()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace vxmtest
