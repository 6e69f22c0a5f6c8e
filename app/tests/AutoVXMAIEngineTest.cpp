// The AI engine loader with the fake engine library (testing/), copied into
// a temporary bin folder. A decoy libVXMAIEngine.so lies on
// LD_LIBRARY_PATH (set for this program by CMake); it must never be the one
// opened.

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AutoVXMAIEngine.h"
#include "Environment.h"

namespace {

QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

// Whether the library at path is loaded in this process.
bool isLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(AutoVXMAIEngine, OpensTheLibraryOfTheBinFolderAndReleasesTheEngineBeforeClosingIt)
{
    const QString decoy = QStringLiteral(DECOY_FOLDER "/libVXMAIEngine.so");
    ASSERT_TRUE(QFile::exists(decoy));
    ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr);
    ASSERT_TRUE(QString::fromLocal8Bit(std::getenv("LD_LIBRARY_PATH")).contains(QStringLiteral(DECOY_FOLDER)));

    enum Library { NoLibrary, Fake, NoEntry };
    const struct {
        const char* name;
        bool load;
        Library library; // what lies in the bin folder
        const char* fileName; // its name there
        const char* libraryName; // given to the loader; null for the default
        bool binFolderSet;
        bool modelExists;
        bool engine;
        bool libraryOpen;
        const char* line; // the log line's start; null: no line
    } cases[] = {
        { "loading not asked", false, Fake, "libVXMAIEngine.so", nullptr, true, true, false, false,
            "VXMAIEngine not enabled" },
        { "library missing", true, NoLibrary, "libVXMAIEngine.so", nullptr, true, true, false, false,
            "FAIL to load VXMAIEngine Dll: " },
        { "library without createVXMAIEngine", true, NoEntry, "libVXMAIEngine.so", nullptr, true, true, false, true,
            nullptr },
        { "model missing", true, Fake, "libVXMAIEngine.so", nullptr, true, false, false, true, "FAIL to load models:" },
        { "model that loads", true, Fake, "libVXMAIEngine.so", nullptr, true, true, true, true, nullptr },
        { "bare library name given", true, Fake, "libOtherEngine.so", "libOtherEngine.so", true, true, true, true,
            nullptr },
        { "no bin folder: the search path is not asked", true, Fake, "libVXMAIEngine.so", nullptr, false, true, false,
            false, "FAIL to load VXMAIEngine Dll: " },
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString library = bin.filePath(QString::fromLatin1(c.fileName));
        if (c.library != NoLibrary) {
            const QString source = c.library == Fake ? QStringLiteral(FAKE_ENGINE_LIBRARY)
                                                     : QStringLiteral(NOENTRY_ENGINE_LIBRARY);
            ASSERT_TRUE(QFile::copy(source, library));
        }
        const QString model = bin.filePath(QString::fromUtf8("modèle.pnn"));
        if (c.modelExists) {
            QFile file(model);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        Environment::setBinDirectory(c.binFolderSet ? bin.path() : QString());

        // The fake counts its releases in a counter of ours, which outlives
        // the library; our own reference is dropped before the owner goes.
        int released = 0;
        void* ours = nullptr;
        if (c.library == Fake) {
            ours = dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_LOCAL);
            ASSERT_NE(ours, nullptr) << dlerror();
            auto count = reinterpret_cast<void (*)(int*)>(dlsym(ours, "fakeAIEngineCountReleasesIn"));
            ASSERT_NE(count, nullptr);
            count(&released);
        }

        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        auto owner = std::make_unique<AutoVXMAIEngine>(model.toUtf8().constData(), c.load, c.libraryName);
        qInstallMessageHandler(previous);
        if (ours)
            dlclose(ours);

        EXPECT_EQ(owner->m_engine != nullptr, c.engine);
        EXPECT_EQ(owner->m_libraryHandle != nullptr, c.libraryOpen);
        EXPECT_EQ(isLoaded(library), c.libraryOpen);
        EXPECT_FALSE(isLoaded(decoy));

        QStringList lines;
        for (const QString& line : g_log) {
            if (line.contains(QLatin1String("VXMAIEngine")) || line.contains(QLatin1String("FAIL")))
                lines << line;
        }
        if (c.line) {
            ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.line))) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].endsWith(QLatin1Char('\n')));
            if (c.library == NoLibrary) {
                // The loader's own error text names the file it tried.
                EXPECT_TRUE(lines[0].contains(library + QStringLiteral(": cannot open shared object file")))
                    << lines[0].toStdString();
            } else if (c.binFolderSet) {
                EXPECT_TRUE(lines[0].contains(model)) << lines[0].toStdString();
            }
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('|')).toStdString();
        }

        owner.reset();
        EXPECT_EQ(released, c.engine ? 1 : 0);
        EXPECT_FALSE(isLoaded(library));
    }
    Environment::setBinDirectory(QString());
}

} // namespace
