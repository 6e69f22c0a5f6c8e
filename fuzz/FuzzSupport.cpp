/*
 * Gives the process a folder tree of its own and detects changes in it by comparing two listings
 * of file size and modification time. init() makes the tree, sets the environment before it
 * creates an application object and takes the first listing. writeInput() replaces the input and
 * renews the reference, and expectNothingWritten() lists again and aborts on a difference. All of
 * them share plain globals without a lock.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <system_error>

#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

struct FileState {
    uintmax_t size;
    fs::file_time_type modified;
    bool operator==(const FileState& o) const { return size == o.size && modified == o.modified; }
};

std::string g_home;
std::string g_input;
std::map<std::string, FileState> g_files;
std::set<std::string> g_allowed;

// Runs on a normal exit only: abort() skips atexit handlers, so after a finding the folder stays
// on disk with its last input.
void removeHome()
{
    std::error_code ignored;
    if (!g_home.empty())
        fs::remove_all(g_home, ignored);
}

std::map<std::string, FileState> listFiles()
{
    std::map<std::string, FileState> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(g_home, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Paths are matched as exact strings, so one given to allowWrites() must be spelled as the
        // iterator spells it, starting with g_home. Folders are not recorded, so making an empty
        // one is no change.
        if (!it->is_regular_file(ec) || it->path().string() == g_input || g_allowed.count(it->path().string()))
            continue;
        files[it->path().string()] = FileState { it->file_size(ec), it->last_write_time(ec) };
    }
    return files;
}

void dropMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void init(App app)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumvane-fuzz-XXXXXX";
    // mkdtemp() writes the final name over the X characters, so it needs this writable buffer.
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_home = pattern;
    std::atexit(removeHome);
    for (const char* sub : { "config", "data", "cache", "tmp", "input" })
        fs::create_directories(g_home + "/" + sub);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", g_home.c_str(), 1);
    setenv("TMPDIR", (g_home + "/tmp").c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);

    qInstallMessageHandler(dropMessage);
    // Qt keeps referring to argc and argv after the constructor returns, so they must outlive this
    // function.
    static int argc = 1;
    static char name[] = "lumvane-fuzz";
    static char* argv[] = { name, nullptr };
    // Lives for the process, as the application object of a program does.
    if (app == App::Gui) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QGuiApplication(argc, argv);
    } else if (app == App::Widgets) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    } else if (app == App::Core) {
        new QCoreApplication(argc, argv);
    }
    rememberFiles();
}

const std::string& home()
{
    return g_home;
}

std::string writeInput(const uint8_t* data, size_t size, const std::string& name)
{
    const std::string path = g_home + "/input/" + name;
    // A new name removes the previous input, so at most one input file is present; the same name
    // is simply overwritten.
    if (path != g_input) {
        std::error_code ignored;
        if (!g_input.empty())
            fs::remove(g_input, ignored);
        g_input = path;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffer, so a late write error shows in the check below.
    out.close();
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    rememberFiles();
    return path;
}

void rememberFiles()
{
    g_files = listFiles();
}

void expectNothingWritten()
{
    const std::map<std::string, FileState> now = listFiles();
    if (now == g_files)
        return;
    for (const auto& [path, state] : now) {
        const auto before = g_files.find(path);
        if (before == g_files.end())
            std::fprintf(stderr, "reader made %s\n", path.c_str());
        else if (!(before->second == state))
            std::fprintf(stderr, "reader changed %s\n", path.c_str());
    }
    for (const auto& entry : g_files)
        if (!now.count(entry.first))
            std::fprintf(stderr, "reader removed %s\n", entry.first.c_str());
    std::abort();
}

void processEvents()
{
    // processEvents() alone does not handle deleteLater() requests when no event loop is running;
    // the null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void allowWrites(const std::string& path)
{
    g_allowed.insert(path);
}

} // namespace fuzz
