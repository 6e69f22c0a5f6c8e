#include "TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

const char kRootVariable[] = "LUMVANE_TEST_ROOT";

pid_t g_owner = 0;

void removeRoot()
{
    // Only the process that made the folder removes it; death-test
    // children share it with their parent.
    if (getpid() != g_owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(std::getenv(kRootVariable), ignored);
}

std::string makeRoot()
{
    if (const char* inherited = std::getenv(kRootVariable))
        return inherited;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumvane-env-test-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a test folder");
    const std::string root = pattern;
    setenv(kRootVariable, root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    // Qt reports a temporary folder that does not exist as an empty path.
    const std::string tmpDir = root + "/tmp";
    std::filesystem::create_directory(tmpDir);
    setenv("TMPDIR", tmpDir.c_str(), 1);
    g_owner = getpid();
    std::atexit(removeRoot);
    return root;
}

const std::string& rootPath()
{
    static const std::string path = makeRoot();
    return path;
}

// Runs before main, ahead of any QSettings or QStandardPaths use.
const bool kReady = !rootPath().empty();

} // namespace

QString TestHome::root()
{
    (void)kReady;
    return QString::fromStdString(rootPath());
}
