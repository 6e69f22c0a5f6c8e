// Where a job puts outputs and backups, without the engine: the
// destination of each mode and layout, sources outside the source folder,
// names shared inside one job, numbered backup copies and the deletion
// rule of originals.
#include "JobSaveFilesTask.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "WatchedPipes.h"

namespace {

// Gives each test its own temporary tree: sources below a, outputs in out or a/corrected, backups
// in bak or a/backup. Jobs are created but never started, so no engine work runs.
class JobPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Makes missing folders and overwrites an existing file, so a case can restore a source that
    // an earlier one deleted.
    QString touch(const QString& relative, const QByteArray& bytes = "original") const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }

    // Mode 0 takes a full folder path, for outputs and backups alike; the other modes get a bare
    // folder name. The source folder is a in every case.
    JobConfiguration configuration(int destinationMode, int layoutMode, int originalsMode) const
    {
        JobConfiguration c;
        c.sourceDir = QDir(path(QStringLiteral("a")));
        c.destinationMode = destinationMode;
        c.destination = destinationMode == 0 ? path(QStringLiteral("out")) : QStringLiteral("corrected");
        c.layoutMode = layoutMode;
        c.originalsMode = originalsMode;
        c.backupLocation = originalsMode == 0 ? path(QStringLiteral("bak")) : QStringLiteral("backup");
        return c;
    }

    // The destinations of a job over the sources, asked in job order.
    QStringList destinations(const JobConfiguration& c, const QStringList& sources) const
    {
        // The whole list is built before the first question, because a destination can depend on
        // sources that come later in the job.
        QList<SharedVxmImage> images;
        for (const QString& s : sources)
            images.append(SharedVxmImage(new VxmImage(path(s))));
        QSharedPointer<JobSaveFilesTask> task = JobSaveFilesTask::create(images, c, false);
        QStringList out;
        // Order matters: the number added to a name depends on the names already given out.
        for (int i = 0; i < images.size(); ++i) {
            const QString d = task->getDestinationPath(images[i], i);
            // An empty answer means no output and is kept empty, not turned into a relative path.
            out << (d.isEmpty() ? QString() : QDir(m_dir.path()).relativeFilePath(d));
        }
        return out;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Asks destinations only; the expected paths are relative to the temporary folder.
TEST_F(JobPaths, DestinationsOfEachModeAndLayout)
{
    struct Case {
        const char* name;
        int destinationMode;
        int layoutMode;
        QStringList sources;
        QStringList expected;
    };
    const QStringList nested = { "a/b/photo.jpg" };
    // Mirroring keeps the part of the path below a, so a/b/photo.jpg goes to out/b, while a source
    // outside a loses its folders and lands directly in out. In the last case the first image
    // would take a/corrected/photo.jpg, but that is the second source, so it becomes photo_1.jpg
    // and the second keeps its own path.
    const std::vector<Case> cases = {
        { "subfolder beside the originals", 1, 0, nested, { "a/corrected/photo.jpg" } },
        { "mirrored below the output folder", 0, 0, nested, { "out/b/photo.jpg" } },
        { "flat in the output folder", 0, 1, nested, { "out/photo.jpg" } },
        { "over the original", 2, 0, nested, { "a/b/photo.jpg" } },
        { "no output", 7, 0, nested, { "" } },
        { "outside sourceDir, mirrored", 0, 0, { "elsewhere/x/far.jpg" }, { "out/far.jpg" } },
        { "same name twice, flat", 0, 1, { "a/x/photo.jpg", "a/y/photo.jpg", "a/z/photo.jpg" },
            { "out/photo.jpg", "out/photo_1.jpg", "out/photo_2.jpg" } },
        { "same name twice in the subfolder", 1, 0, { "a/x/photo.jpg", "a/y/photo.jpg" },
            { "a/corrected/photo.jpg", "a/corrected/photo_1.jpg" } },
        // The engine writes a DNG as photo.jpg.
        { "a RAW file and a JPEG of one name", 0, 1, { "a/photo.dng", "a/x/photo.jpg" },
            { "out/photo.dng", "out/photo_1.jpg" } },
        { "an output onto another source of the job", 1, 0, { "a/x/photo.jpg", "a/corrected/photo.jpg" },
            { "a/corrected/photo_1.jpg", "a/corrected/photo.jpg" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const QString& s : k.sources)
            touch(s);
        // Originals mode 3 keeps the originals, so no backup mixes with the destinations.
        EXPECT_EQ(destinations(configuration(k.destinationMode, k.layoutMode, 3), k.sources), k.expected);
        // Asking for a destination in mode 0 must also have created the output folder; other modes
        // are let through.
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("out"))).isDir() || k.destinationMode != 0);
        // Folders and files left by one case could change the names given in the next.
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QDir(path(QStringLiteral("a/corrected"))).removeRecursively();
    }
}

// Backups are made as a side effect of getDestinationPath, so the test only asks for destinations
// and then looks at the disk.
TEST_F(JobPaths, BackupsTakeTheNextFreeNameAndStayInsideTheirFolder)
{
    struct Case {
        const char* name;
        int originalsMode;
        int layoutMode;
        const char* source;
        int times; // destinations asked for the same image
        QStringList expected;
    };
    // Each question makes a further copy: three for the same image leave photo.jpg, photo_1.jpg
    // and photo_2.jpg. Mode 2 makes none.
    const std::vector<Case> cases = {
        { "mirrored", 0, 0, "a/b/photo.jpg", 1, { "bak/b/photo.jpg" } },
        { "flat, asked three times", 0, 1, "a/b/photo.jpg", 3, { "bak/photo.jpg", "bak/photo_1.jpg", "bak/photo_2.jpg" } },
        { "subfolder", 1, 0, "a/b/photo.jpg", 2, { "a/backup/photo.jpg", "a/backup/photo_1.jpg" } },
        { "outside sourceDir", 0, 0, "elsewhere/far.jpg", 1, { "bak/far.jpg" } },
        { "no copy", 2, 0, "a/b/photo.jpg", 1, {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString source = touch(QString::fromLatin1(k.source));
        const JobConfiguration c = configuration(0, k.layoutMode, k.originalsMode);
        SharedVxmImage image(new VxmImage(source));
        QSharedPointer<JobSaveFilesTask> task = JobSaveFilesTask::create({ image }, c, false);
        // The same index is asked again on purpose, as happens in a save when a category preset is
        // applied.
        for (int i = 0; i < k.times; ++i)
            task->getDestinationPath(image, 0);
        QStringList made;
        // Looks in both backup folders and their b subfolder whatever the mode, so a copy in the
        // wrong place shows up as an extra entry. Sorting by name gives the order the expected
        // lists use.
        for (const QString& folder : { QStringLiteral("bak"), QStringLiteral("a/backup") }) {
            QDir dir(path(folder));
            for (const QString& sub : { QString(), QStringLiteral("b") })
                for (const QString& f : QDir(dir.filePath(sub)).entryList(QDir::Files, QDir::Name))
                    made << QDir(m_dir.path()).relativeFilePath(QDir(dir.filePath(sub)).filePath(f));
        }
        EXPECT_EQ(made, k.expected);
        // A numbered copy must hold the full original bytes, not just exist.
        for (const QString& f : made) {
            QFile copy(path(f));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), QByteArray("original"));
        }
        // Without this, bak/b/photo.jpg of the mirrored case would be listed again in the flat
        // one.
        QDir(path(QStringLiteral("bak"))).removeRecursively();
        QDir(path(QStringLiteral("a/backup"))).removeRecursively();
    }
}

TEST_F(JobPaths, ACopyThatFailsForAnotherReasonIsTriedOnce)
{
    const QString source = touch(QStringLiteral("a/photo.jpg"));
    touch(QStringLiteral("blocked")); // a file where a folder must be
    // The parent of the target is a regular file, so its folder can't be made; the call has to
    // give up and not go on trying numbered names.
    EXPECT_FALSE(JobSaveFilesTask::copyFileCreateDirectoriesIfNeeded(source, path(QStringLiteral("blocked/photo.jpg"))));
    EXPECT_FALSE(JobSaveFilesTask::copyFileCreateDirectoriesIfNeeded(path(QStringLiteral("a/missing.jpg")),
        path(QStringLiteral("copies/missing.jpg"))));
    // A pipe is never opened: the copy would wait for its writer.
    const QString pipe = path(QStringLiteral("a/pipe.jpg"));
    ASSERT_TRUE(watchedpipes::make(QFile::encodeName(pipe).toStdString()));
    // Compared before and after, since a false result alone would not show whether the pipe had
    // been opened.
    const int readersBefore = watchedpipes::readers();
    EXPECT_FALSE(JobSaveFilesTask::copyFileCreateDirectoriesIfNeeded(pipe, path(QStringLiteral("copies/pipe.jpg"))));
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "the pipe was opened for reading";
    // Covers both the missing source and the pipe: neither may leave an empty or partial file
    // behind.
    EXPECT_TRUE(QDir(path(QStringLiteral("copies"))).entryList(QDir::Files).isEmpty());
}

TEST_F(JobPaths, OriginalsAreDeletedOnlyWhenSafe)
{
    struct Case {
        const char* name;
        int originalsMode;
        int destinationMode;
        int status;
        bool outputExists;
        bool outputIsSource;
        bool backupMade;
        bool deleted;
    };
    // Deletion needs status 0, an existing output that is another file, and either mode 2 or a
    // backup that was made. Destination mode 2 keeps the original even with a separate output
    // present, and so does an originals mode the job does not know.
    const Case cases[] = {
        { "saved, no backup asked", 2, 0, 0, true, false, false, true },
        { "saved, backup made", 0, 0, 0, true, false, true, true },
        { "saved, backup failed", 1, 0, 0, true, false, false, false },
        { "failed save", 2, 0, -3, true, false, false, false },
        { "no output file", 2, 0, 0, false, false, false, false },
        { "output is the original", 2, 1, 0, true, true, false, false },
        { "over the original", 2, 2, 0, true, false, false, false },
        { "keep", 3, 0, 0, true, false, false, false },
        { "unknown mode", 9, 0, 0, true, false, false, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Written anew for each case, because the cases that expect deletion remove it.
        const QString source = touch(QStringLiteral("a/photo.jpg"));
        QString output = path(QStringLiteral("out/photo.jpg"));
        // Another spelling of the source path, so comparing the two strings is not enough to see
        // that they name one file.
        if (k.outputIsSource)
            output = path(QStringLiteral("a/./photo.jpg"));
        else if (k.outputExists)
            touch(QStringLiteral("out/photo.jpg"), "corrected");
        JobConfiguration c = configuration(k.destinationMode, 1, k.originalsMode);
        JobSaveFilesTask::deleteOriginalFile(c, k.status, source, output, k.backupMade);
        // The only thing checked is whether the source is still on disk.
        EXPECT_EQ(!QFileInfo::exists(source), k.deleted);
        QDir(path(QStringLiteral("out"))).removeRecursively();
    }
}
