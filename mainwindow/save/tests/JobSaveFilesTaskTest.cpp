// Jobs over the real engine host: a folder of photographs with subfolders
// corrected and written as the configuration says, originals backed up and
// deleted only when that is safe, failed files that cost no other file, and
// files changed on disk since they were read left as they are.
#include "BatchSaveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include <QDirIterator>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileUtils.h"
#include "ReadCopies.h"
#include "WatchedPipes.h"

using savetest::BatchSaveTest;
using savetest::JobRun;
using savetest::readAll;

namespace {

// Sources of the job, relative to the job's source folder "src".
// JPEG, 8-bit TIFF, 16-bit PNG and 16-bit TIFF.
const int kCount = 4;
// The index ties the tables together: entry i here, in kPhotos, in a layout's outputs and in the
// backup columns is the same photograph. The four sources lie zero, one, two and two folders deep,
// so keeping the subfolders and flattening them give different paths. A source added here needs an
// entry in each of those tables.
const char* const kSources[kCount] = { "portrait.jpg", "a/coffee.tif", "a/b/chelsea.png", "a/b/rocket.tif" };
// The picture whose content source i gets. Its extension need not match the source: rocket.jpg is
// written as a/b/rocket.tif.
const char* const kPhotos[kCount] = { "astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg" };

// One way of placing outputs. Mode 0 writes to a separate folder, 1 to a subfolder of the source
// folder, 2 over the original. Layout 0 keeps subfolders and 1 drops them, which shows only for
// mode 0.
struct LayoutCase {
    int destinationMode;
    int layoutMode;
    // Expected outputs per source, relative to the test folder.
    const char* outputs[kCount];
};

// One way of treating originals. Mode 0 backs up to a separate folder, 1 to a subfolder of the
// source folder, 2 makes no backup, and these three delete the original if it is not itself the
// output. Mode 3 leaves the original where it is.
struct OriginalsCase {
    int originalsMode;
    // Expected backups per source for layout 0 and 1 (null: none).
    const char* backups0[kCount];
    // Differs from the column for layout 0 only for a separate backup folder: a/coffee.tif goes to
    // bak/a/coffee.tif with layout 0 and to bak/coffee.tif with layout 1.
    const char* backups1[kCount];
};

// For mode 1 the expected folder is src/corrected even for photographs from src/a/b: there is one
// subfolder below the source folder, not one beside each photograph.
const LayoutCase kLayouts[] = {
    { 0, 0, { "out/portrait.jpg", "out/a/coffee.tif", "out/a/b/chelsea.png", "out/a/b/rocket.tif" } },
    { 0, 1, { "out/portrait.jpg", "out/coffee.tif", "out/chelsea.png", "out/rocket.tif" } },
    { 1, 0,
        { "src/corrected/portrait.jpg", "src/corrected/coffee.tif", "src/corrected/chelsea.png",
            "src/corrected/rocket.tif" } },
    { 1, 1,
        { "src/corrected/portrait.jpg", "src/corrected/coffee.tif", "src/corrected/chelsea.png",
            "src/corrected/rocket.tif" } },
    { 2, 0, { "src/portrait.jpg", "src/a/coffee.tif", "src/a/b/chelsea.png", "src/a/b/rocket.tif" } },
    { 2, 1, { "src/portrait.jpg", "src/a/coffee.tif", "src/a/b/chelsea.png", "src/a/b/rocket.tif" } },
};

// The empty braces of modes 2 and 3 leave the pointers null, which the checks below read as no
// backup expected.
const OriginalsCase kOriginals[] = {
    { 0, { "bak/portrait.jpg", "bak/a/coffee.tif", "bak/a/b/chelsea.png", "bak/a/b/rocket.tif" },
        { "bak/portrait.jpg", "bak/coffee.tif", "bak/chelsea.png", "bak/rocket.tif" } },
    { 1, { "src/backup/portrait.jpg", "src/backup/coffee.tif", "src/backup/chelsea.png", "src/backup/rocket.tif" },
        { "src/backup/portrait.jpg", "src/backup/coffee.tif", "src/backup/chelsea.png", "src/backup/rocket.tif" } },
    { 2, {}, {} },
    { 3, {}, {} },
};

// The greatest difference of one colour channel at one pixel, so one changed pixel is enough to
// show. The loops run over the size of the first image, so the second must be at least as large.
// Pixels (10, 20, 30) and (12, 15, 30) give 5.
int largestDifference(const QImage& a, const QImage& b)
{
    // Both sides are brought to 8 bits per channel, so a 16-bit source can be compared with what
    // was written from it.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r);
            const QRgb q = y.pixel(c, r);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

// Every file below the folder, relative to it.
// Every file below the folder, relative to it, but those of `skip`.
std::set<QString> filesBelow(const QString& folder, const QString& skip = QString())
{
    std::set<QString> out;
    // Hidden files are asked for so that a leftover with a dot name is seen too. Without
    // QDir::System, pipes and links that lead nowhere are not listed, which is why the expected
    // sets below do not name them.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(folder).relativeFilePath(it.next());
        // The slash keeps the match to the whole folder name: skipping "work" drops work/a.tmp but
        // not workshop.jpg.
        if (skip.isEmpty() || !relative.startsWith(skip + QLatin1Char('/')))
            out.insert(relative);
    }
    return out;
}

// The text the tests look for in the raw bytes of a written file. For jobs that write in place it
// is the sign that the file was really rewritten, so it must equal what a save puts into the file.
QString comment()
{
    return QCoreApplication::applicationName() + QStringLiteral(" 1.4.1.500");
}

class JobSaveFilesTaskTest : public BatchSaveTest {
protected:
    // Builds a job over the test's src folder from the three modes. The folder names are filled in
    // for modes that have no use for them too, so the tables also check that no stray "corrected"
    // or "backup" folder gets files then.
    JobConfiguration configuration(int destinationMode, int layoutMode, int originalsMode) const
    {
        JobConfiguration c;
        c.sourceDir = QDir(path(QStringLiteral("src")));
        c.destinationMode = destinationMode;
        // A separate folder is given as a full path, a subfolder as its bare name. The backup
        // location below follows the same pattern.
        c.destination = destinationMode == 0 ? path(QStringLiteral("out")) : QStringLiteral("corrected");
        c.originalsMode = originalsMode;
        c.backupLocation = originalsMode == 0 ? path(QStringLiteral("bak")) : QStringLiteral("backup");
        c.layoutMode = layoutMode;
        return c;
    }
};

} // namespace

// Runs each of the six layouts with each of the four treatments of originals, 24 jobs in all.
// Every job is checked for its reports, its outputs, its backups, which sources remain and, last,
// the complete list of files on disk.
TEST_F(JobSaveFilesTaskTest, WritesBacksUpAndDeletesAsEachConfigurationSays)
{
    for (const LayoutCase& layout : kLayouts)
        for (const OriginalsCase& originals : kOriginals) {
            SCOPED_TRACE(testing::Message() << "destinationMode " << layout.destinationMode << ", layoutMode "
                                            << layout.layoutMode << ", originalsMode " << originals.originalsMode);
            // Jobs delete or overwrite their sources, so each combination starts from an emptied
            // folder and freshly written photographs.
            QDir(root()).removeRecursively();
            QDir().mkpath(root());
            QList<SharedVxmImage> images;
            std::map<QString, QByteArray> sourceBytes;
            std::map<QString, QImage> sourcePixels;
            for (int i = 0; i < kCount; ++i) {
                const QString file = writePhoto(QStringLiteral("src/") + kSources[i], kPhotos[i], i >= 2);
                // Bytes and pixels are taken before the job runs, because afterwards the source
                // may be deleted or hold the corrected picture.
                sourceBytes[file] = readAll(file);
                sourcePixels[file] = decode(file);
                images.append(document(file));
            }

            const JobRun run = BatchSaveTest::run(images,
                configuration(layout.destinationMode, layout.layoutMode, originals.originalsMode));

            EXPECT_EQ(run.started, 1);
            EXPECT_EQ(run.startedWith, kCount);
            EXPECT_EQ(run.finished, 1);
            EXPECT_EQ(run.failed, 0);
            ASSERT_EQ(run.files.size(), kCount);
            // Collects the output paths in the order the files were reported. The saved paths must
            // come in that same order, while no particular order of the sources is required.
            QList<QString> completion;
            for (const JobRun::File& f : run.files) {
                EXPECT_EQ(f.status, 0) << f.from.toStdString();
                completion.append(f.to);
            }
            EXPECT_EQ(run.savedPaths, completion);
            EXPECT_EQ(run.savedImages.size(), kCount);

            // Whether the original goes after its save. With modes 0, 1 and 2 for originals it
            // does, unless the output was written over it: originals mode 2 with destination mode
            // 0 deletes, with destination mode 2 it keeps.
            const bool deletes = originals.originalsMode != 3 && layout.destinationMode != 2;
            for (int i = 0; i < kCount; ++i) {
                const QString source = path(QStringLiteral("src/") + kSources[i]);
                const QString output = path(QString::fromLatin1(layout.outputs[i]));
                SCOPED_TRACE(output.toStdString());
                EXPECT_TRUE(completion.contains(output));
                const QImage written = decode(output);
                ASSERT_FALSE(written.isNull());
                EXPECT_EQ(written.size(), sourcePixels[source].size());
                // Shows that the picture was corrected and not just copied, since equal pixels
                // would give 0.
                EXPECT_GT(largestDifference(written, sourcePixels[source]), 2);
                if (!output.endsWith(QLatin1String(".png")))
                    EXPECT_TRUE(readAll(output).contains(comment().toUtf8()));

                const char* backup = layout.layoutMode == 1 ? originals.backups1[i] : originals.backups0[i];
                if (backup)
                    EXPECT_EQ(readAll(path(QString::fromLatin1(backup))), sourceBytes[source]);
                // Here the source path is also the output path, so the file must exist whatever is
                // said about originals.
                if (layout.destinationMode == 2)
                    EXPECT_TRUE(QFileInfo::exists(source));
                else
                    EXPECT_EQ(QFileInfo::exists(source), !deletes);
            }
            // Nothing but the outputs, the backups and the kept sources.
            std::set<QString> expected;
            // Builds the expected files as a set, so a path that is both output and source, as in
            // destination mode 2, counts once.
            for (int i = 0; i < kCount; ++i) {
                expected.insert(QString::fromLatin1(layout.outputs[i]));
                const char* backup = layout.layoutMode == 1 ? originals.backups1[i] : originals.backups0[i];
                if (backup)
                    expected.insert(QString::fromLatin1(backup));
                if (!deletes || layout.destinationMode == 2)
                    expected.insert(QStringLiteral("src/") + kSources[i]);
            }
            // Comparing whole sets catches what the checks per file cannot: an output too many, a
            // backup nobody asked for or a leftover temporary file. The folder "work" is left out
            // of the comparison.
            EXPECT_EQ(filesBelow(root(), QStringLiteral("work")), expected);
        }
}

// Two files that can be saved are mixed with four that cannot, each for another reason: a JPEG cut
// short, plain text named .jpg, an output folder that cannot be made, and a named pipe.
TEST_F(JobSaveFilesTaskTest, AFailedFileCostsNoOtherFile)
{
    const QString good = writePhoto(QStringLiteral("src/good.jpg"), "astronaut.png");
    const QString raw = path(QStringLiteral("src/camera.dng"));
    ASSERT_TRUE(testimages::writeDng(raw.toStdString(), 96, 64, 48, 32));
    const QString truncated = path(QStringLiteral("src/truncated.jpg"));
    const QByteArray goodBytes = readAll(good);
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first third of a real JPEG still starts like a photograph but ends in the middle of
        // its data.
        f.write(goodBytes.left(goodBytes.size() / 3));
    }
    const QString text = path(QStringLiteral("src/notes.jpg"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a photograph\n");
    }
    // With layout 0 this photograph goes to out/blocked/photo.jpg, so it needs the folder
    // out/blocked.
    const QString blockedSource = writePhoto(QStringLiteral("src/blocked/photo.jpg"), "coffee.png");
    const QString pipe = path(QStringLiteral("src/pipe.jpg"));
    ASSERT_TRUE(watchedpipes::make(QFile::encodeName(pipe).toStdString()));
    // Counted before the job and compared after it. Opening a pipe that has no writer can block
    // for good, so the job has to recognise it without opening it.
    const int readersBefore = watchedpipes::readers();
    // A regular file where the output folder out/blocked must be.
    QDir().mkpath(path(QStringLiteral("out")));
    {
        QFile f(path(QStringLiteral("out/blocked")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The codes are taken from a direct run on the same two files, so the test asks the job to
    // pass them on without writing the numbers down here.
    const int truncatedCode = directStatus(truncated);
    const int textCode = directStatus(text);
    EXPECT_NE(truncatedCode, 0);
    EXPECT_NE(textCode, 0);
    QDir(scratch()).removeRecursively();
    const std::map<QString, QByteArray> before = { { truncated, readAll(truncated) }, { text, readAll(text) },
        { blockedSource, readAll(blockedSource) }, { raw, readAll(raw) } };

    JobConfiguration c;
    c.sourceDir = QDir(path(QStringLiteral("src")));
    c.destinationMode = 0;
    c.destination = path(QStringLiteral("out"));
    c.layoutMode = 0;
    // Originals are deleted without a backup, the setting under which a wrongly deleted original
    // of a failed file would be lost for good.
    c.originalsMode = 2;
    const JobRun run = BatchSaveTest::run(
        { document(truncated), document(good), document(text), document(blockedSource), document(raw),
            document(pipe) },
        c);

    ASSERT_EQ(run.files.size(), 6);
    // Keyed by file name because the files may finish in any order. This works since the six names
    // differ, even across folders.
    std::map<QString, int> status;
    for (const JobRun::File& f : run.files)
        status[QFileInfo(f.from).fileName()] = f.status;
    EXPECT_EQ(status["good.jpg"], 0);
    EXPECT_EQ(status["camera.dng"], 0);
    EXPECT_EQ(status["truncated.jpg"], truncatedCode);
    EXPECT_EQ(status["notes.jpg"], textCode);
    // The blocked output folder and the pipe are expected as -1, not as a code measured
    // beforehand.
    EXPECT_EQ(status["photo.jpg"], -1);
    EXPECT_EQ(status["pipe.jpg"], -1);
    // Four of six fail: truncated.jpg, notes.jpg, photo.jpg and pipe.jpg. The list of failures
    // with reasons is separate from this count and holds only the pipe.
    EXPECT_EQ(run.failed, 4);
    EXPECT_EQ(run.savedPaths.size(), 2);
    // The pipe is listed with its reason, never opened.
    ASSERT_EQ(run.failures.size(), 1);
    EXPECT_EQ(run.failures.first().first, pipe);
    EXPECT_EQ(run.failures.first().second, QStringLiteral("not a regular file"));
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "the pipe was opened for reading";

    // The written files are complete; the RAW file became a JPEG.
    EXPECT_FALSE(QImage(path(QStringLiteral("out/good.jpg"))).isNull());
    // The size given to writeDng above, so the whole picture was developed.
    EXPECT_EQ(QImage(path(QStringLiteral("out/camera.jpg"))).size(), QSize(96, 64));
    EXPECT_FALSE(QFileInfo::exists(good)); // deleted after its save
    EXPECT_FALSE(QFileInfo::exists(raw));
    // Failed originals are untouched, and nothing else is left behind.
    for (const auto& [file, bytes] : before)
        if (file != raw)
            EXPECT_EQ(readAll(file), bytes) << file.toStdString();
    // out/blocked is the empty file put in the way above, still there. The pipe is not named
    // because filesBelow does not list pipes.
    const std::set<QString> expected = { QStringLiteral("out/good.jpg"), QStringLiteral("out/camera.jpg"),
        QStringLiteral("out/blocked"), QStringLiteral("src/truncated.jpg"), QStringLiteral("src/notes.jpg"),
        QStringLiteral("src/blocked/photo.jpg") };
    EXPECT_EQ(filesBelow(root(), QStringLiteral("work")), expected);
}

// Deletion is asked for in each row, either after a backup or without one. The original may go
// only if the backup was made, where one was asked for, and the output is a different file.
TEST_F(JobSaveFilesTaskTest, AnOriginalIsDeletedOnlyWhenThatIsSafe)
{
    struct Case {
        const char* name;
        int destinationMode;
        const char* destination; // relative to the test folder for mode 0
        int originalsMode;
        // The backup folder is bak/inner, so a regular file named bak makes it impossible to
        // create.
        bool blockBackup; // a regular file where the backup folder must be
        bool originalKept;
    };
    // The middle rows reach the source file by different spellings: subfolder ".", an empty
    // subfolder, and an output folder equal to the source folder. Deleting the original there
    // would delete the only output.
    const Case cases[] = {
        { "backup failed", 0, "out", 0, true, true },
        { "backup made", 0, "out", 0, false, false },
        { "subfolder \".\" writes over the source", 1, ".", 2, false, true },
        { "empty subfolder writes over the source", 1, "", 2, false, true },
        { "output folder is the source folder", 0, "src", 2, false, true },
        { "over the original", 2, "", 2, false, true },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        const QString source = writePhoto(QStringLiteral("src/photo.jpg"), "astronaut.png");
        const QByteArray original = readAll(source);
        if (k.blockBackup) {
            QFile f(path(QStringLiteral("bak")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        JobConfiguration c;
        c.sourceDir = QDir(path(QStringLiteral("src")));
        c.destinationMode = k.destinationMode;
        c.destination = k.destinationMode == 0 ? path(QString::fromLatin1(k.destination))
                                                : QString::fromLatin1(k.destination);
        c.originalsMode = k.originalsMode;
        c.backupLocation = path(QStringLiteral("bak/inner"));
        c.layoutMode = 1;
        const JobRun run = BatchSaveTest::run({ document(source) }, c);
        ASSERT_EQ(run.files.size(), 1);
        // The save counts as done even when the backup failed; the failed backup only keeps the
        // original from being deleted.
        EXPECT_EQ(run.files[0].status, 0);
        EXPECT_EQ(QFileInfo::exists(source), k.originalKept);
        // Bytes are compared only in this row, because in the other rows that keep the file it now
        // holds the corrected picture.
        if (k.blockBackup)
            EXPECT_EQ(readAll(source), original);
    }
}

// The job must still start and finish once, so whoever waits for its end is not left waiting. Both
// images count as failed although no file is reported for them.
TEST_F(JobSaveFilesTaskTest, ADefaultConfigurationWritesAndDeletesNothing)
{
    const QString source = writePhoto(QStringLiteral("src/photo.jpg"), "astronaut.png");
    const QByteArray bytes = readAll(source);
    // Nothing is skipped here, unlike in the other tests, so even a file left in the work folder
    // would show.
    const std::set<QString> before = filesBelow(root());
    const JobRun run = BatchSaveTest::run({ document(source), document(source) }, JobConfiguration());
    EXPECT_EQ(run.started, 1);
    EXPECT_TRUE(run.files.isEmpty());
    EXPECT_EQ(run.finished, 1);
    EXPECT_EQ(run.failed, 2);
    EXPECT_EQ(readAll(source), bytes);
    EXPECT_EQ(filesBelow(root()), before);
}

// With a flat layout src/x/photo.jpg and src/y/photo.jpg both want out/photo.jpg. The first in the
// job keeps the name and the second becomes photo_1.jpg.
TEST_F(JobSaveFilesTaskTest, OneJobNeverWritesTwoImagesToOneFile)
{
    // Two photo.jpg in two folders, flat; one more from outside sourceDir.
    const QString first = writePhoto(QStringLiteral("src/x/photo.jpg"), "astronaut.png");
    const QString second = writePhoto(QStringLiteral("src/y/photo.jpg"), "coffee.png");
    const QString outside = writePhoto(QStringLiteral("elsewhere/far.jpg"), "chelsea.png");
    JobConfiguration c;
    c.sourceDir = QDir(path(QStringLiteral("src")));
    c.destinationMode = 0;
    c.destination = path(QStringLiteral("out"));
    c.layoutMode = 1;
    c.originalsMode = 2;
    // Loaded before the job, which deletes the sources. The sizes are compared below to tell which
    // picture went to which name.
    const QImage firstPixels(first);
    const QImage secondPixels(second);
    const JobRun run = BatchSaveTest::run({ document(first), document(second), document(outside) }, c);
    ASSERT_EQ(run.files.size(), 3);
    const QImage a(path(QStringLiteral("out/photo.jpg")));
    const QImage b(path(QStringLiteral("out/photo_1.jpg")));
    EXPECT_EQ(a.size(), firstPixels.size());
    EXPECT_EQ(b.size(), secondPixels.size());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("out/far.jpg"))));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).size(), 3u);
}

// In place with backups beside the sources: a private photograph stays
// private, a link stays a link and the photograph it names is corrected and
// backed up; a link that names nothing fails and nothing changes.
TEST_F(JobSaveFilesTaskTest, InPlaceJobsKeepTheModeAndFollowLinks)
{
    // Uses lstat, so a link is reported as a link and not as the file it names. A missing file
    // gives 0, which is neither a regular file nor a link and so fails the checks below.
    const auto modeOf = [](const QString& file) {
        struct stat st;
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : mode_t(0);
    };
    const QString kept = writePhoto(QStringLiteral("src/kept.jpg"), "astronaut.png");
    const QString named = writePhoto(QStringLiteral("photos/named.jpg"), "coffee.png");
    // Two different modes, neither the common 0644, so a file written anew with default
    // permissions would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0600), 0);
    const QString link = path(QStringLiteral("src/link.jpg")), dangling = path(QStringLiteral("src/dangling.jpg"));
    // The relative target is resolved from the folder of the link, so it leads from src to
    // photos/named.jpg, outside the source folder.
    ASSERT_EQ(::symlink("../photos/named.jpg", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::symlink("../photos/gone.jpg", QFile::encodeName(dangling).constData()), 0);
    const QByteArray keptBefore = readAll(kept), namedBefore = readAll(named);

    const JobRun run
        = BatchSaveTest::run({ document(kept), document(link), document(dangling) }, configuration(2, 0, 1));

    EXPECT_EQ(run.failed, 1);
    // Exactly the link that leads nowhere may fail; the other two must report 0.
    for (const JobRun::File& f : run.files)
        EXPECT_EQ(f.status == 0, f.from != dangling) << f.from.toStdString();
    for (const QString& file : { kept, named }) {
        EXPECT_TRUE(readAll(file).contains(comment().toUtf8())) << file.toStdString();
        EXPECT_TRUE(S_ISREG(modeOf(file))) << file.toStdString();
    }
    // The mask drops the file type and leaves the permission bits with set-user-ID, set-group-ID
    // and sticky.
    EXPECT_EQ(modeOf(kept) & 07777, 0640u);
    EXPECT_EQ(modeOf(named) & 07777, 0600u);
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(QFile::symLinkTarget(link), QFileInfo(named).absoluteFilePath());
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("photos/gone.jpg"))));
    // The backups hold the photographs as they were, as private as they.
    EXPECT_EQ(readAll(path(QStringLiteral("src/backup/kept.jpg"))), keptBefore);
    // The backup has the name of the link, but the bytes and the mode of the photograph it leads
    // to.
    EXPECT_EQ(readAll(path(QStringLiteral("src/backup/link.jpg"))), namedBefore);
    EXPECT_EQ(modeOf(path(QStringLiteral("src/backup/kept.jpg"))) & 07777, 0640u);
    EXPECT_EQ(modeOf(path(QStringLiteral("src/backup/link.jpg"))) & 07777, 0600u);
    EXPECT_EQ(filesBelow(root(), QStringLiteral("work")),
        (std::set<QString> { QStringLiteral("photos/named.jpg"), QStringLiteral("src/kept.jpg"),
            QStringLiteral("src/link.jpg"), QStringLiteral("src/backup/kept.jpg"),
            QStringLiteral("src/backup/link.jpg") }));
}

// Other bytes than the document read are refused even when another program
// kept the file's size and time: the file stays as that program left it, is
// neither backed up nor written, and costs no other file. A file only
// touched, or copied over itself, holds the picture read and is written.
TEST_F(JobSaveFilesTaskTest, InPlaceJobsRefuseOnlyFilesWhoseBytesChangedSinceTheyWereRead)
{
    // Each change runs after the documents are made and before the job, and returns whether it
    // could be carried out, so a row that was not really set up fails the test instead of passing
    // for nothing.
    const struct {
        const char* what;
        std::function<bool(const QString&)> change;
        const char* reason; // null: written
    } rows[] = {
        { "one byte changed in place, size and time put back",
            [](const QString& file) {
                // Kept to prove at the end that the stamp is the same as before. Only then does
                // the row show that the refusal rests on the bytes and not on size or time.
                const FileUtils::Stamp before = FileUtils::stampOf(file);
                struct stat st;
                if (::stat(QFile::encodeName(file).constData(), &st) != 0)
                    return false;
                {
                    // The inner block closes the file before the times are put back; a later flush
                    // would set a new modification time.
                    QFile f(file);
                    char byte = 0;
                    const qint64 middle = st.st_size / 2;
                    // Reading the byte moves the position on by one, so a second seek is needed to
                    // write over the same byte. The XOR with a nonzero value makes sure the byte
                    // differs.
                    if (!f.open(QIODevice::ReadWrite) || !f.seek(middle) || !f.getChar(&byte) || !f.seek(middle)
                        || !f.putChar(char(byte ^ 0x55)))
                        return false;
                }
                const struct timespec times[2] = { st.st_atim, st.st_mtim };
                return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0
                    && FileUtils::stampOf(file) == before;
            },
            "it was changed on disk after it was opened" },
        { "touched",
            [](const QString& file) {
                struct stat st;
                if (::stat(QFile::encodeName(file).constData(), &st) != 0)
                    return false;
                struct timespec times[2] = { st.st_atim, st.st_mtim };
                // The modification time moves a minute ahead while the bytes stay, so refusing on
                // the time alone would fail this row.
                times[1].tv_sec += 60;
                return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
            },
            nullptr },
        { "copied and renamed over itself",
            [](const QString& file) {
                // The last condition checks that the name now leads to another file with equal
                // bytes, as after a program that saves by renaming a new file into place.
                const FileUtils::Stamp before = FileUtils::stampOf(file);
                const QString copy = file + QStringLiteral(".copy");
                return QFile::copy(file, copy)
                    && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0
                    && !FileUtils::stampOf(file).sameFile(before);
            },
            nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        const QString changed = writePhoto(QStringLiteral("src/changed.jpg"), "astronaut.png");
        const QString other = writePhoto(QStringLiteral("src/other.jpg"), "coffee.png");
        // The documents must exist before the change, since the job compares the file with what
        // they were read from.
        const QList<SharedVxmImage> images = { document(changed), document(other) };
        const QByteArray otherBefore = readAll(other);
        ASSERT_TRUE(row.change(changed));
        // For the refused row these are the bytes that must still be there after the job; for the
        // others they are what the backup must hold.
        const QByteArray theirs = readAll(changed);

        const JobRun run = BatchSaveTest::run(images, configuration(2, 0, 1));

        const bool refused = row.reason != nullptr;
        EXPECT_EQ(run.finished, 1);
        EXPECT_EQ(run.failed, refused ? 1 : 0);
        ASSERT_EQ(run.files.size(), 2);
        for (const JobRun::File& f : run.files)
            EXPECT_EQ(f.status == 0, !refused || f.from != changed) << f.from.toStdString();
        const QList<QPair<QString, QString>> failures = refused
            ? QList<QPair<QString, QString>> { qMakePair(changed, QString::fromLatin1(row.reason)) }
            : QList<QPair<QString, QString>>();
        EXPECT_EQ(run.failures, failures);
        // Sorted because the files may finish in either order; changed.jpg then comes before
        // other.jpg, as in the expected list.
        QList<QString> saved = run.savedPaths;
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, (refused ? QList<QString> { other } : QList<QString> { changed, other }));

        if (refused) {
            EXPECT_TRUE(readAll(changed) == theirs) << "left as the other program left it";
        } else {
            EXPECT_TRUE(readAll(changed).contains(comment().toUtf8()));
        }
        EXPECT_TRUE(readAll(other).contains(comment().toUtf8()));
        EXPECT_TRUE(readAll(path(QStringLiteral("src/backup/other.jpg"))) == otherBefore);
        // The backup of changed.jpg is added only when the file was written, so a backup made
        // before a refusal would show up as an extra file.
        std::set<QString> expected = { QStringLiteral("src/changed.jpg"), QStringLiteral("src/other.jpg"),
            QStringLiteral("src/backup/other.jpg") };
        if (!refused) {
            expected.insert(QStringLiteral("src/backup/changed.jpg"));
            EXPECT_TRUE(readAll(path(QStringLiteral("src/backup/changed.jpg"))) == theirs);
        }
        EXPECT_EQ(filesBelow(root(), QStringLiteral("work")), expected);
    }
}

namespace {

// The calling thread's power to read and search past file permissions (a
// superuser's), taken away or given back; whether that could be done.
bool overridePermissions(bool on)
{
    // Process 0 stands for the calling thread. Version 3 of the interface passes the 64 capability
    // bits as two 32-bit halves, hence the array of two.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH }) {
        // Finds the half and the bit of a capability: number 1 is bit 1 of data[0], number 33
        // would be bit 1 of data[1].
        __user_cap_data_struct& d = data[cap / 32];
        const unsigned bit = 1u << (cap % 32);
        // Only the effective set changes. The permitted set stays, and that is what allows the
        // power to be taken back later. For an ordinary user, who has neither bit permitted, both
        // directions change nothing and still succeed.
        d.effective = on ? (d.effective | (d.permitted & bit)) : (d.effective & ~bit);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// Saving in place again starts from the copy of the bytes read: a copy
// that is gone or holds other bytes, a file gone or no longer readable
// since the job's write, or no copy kept at all, refuses the photograph
// with the reason; another program's file put in place while the job
// writes is listed and stays.
TEST_F(JobSaveFilesTaskTest, SavingInPlaceAgainNeedsTheBytesReadAndSaysWhyNot)
{
    const QString copyChanged = QStringLiteral(
        "the copy kept of the picture it was opened with is missing or was changed, so it is not written again");
    const auto putBytes = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Filled in anew by each round, while the table of rows is built once before the loop. The row
    // that uses it therefore captures it by reference.
    QString otherPicture;
    // The session's folder of copies, made unusable until undone.
    QString blocked;
    // Asks for a folder of copies before reading the session folder's path, then moves that folder
    // aside and puts a regular file in its place, so no copy can be stored below it. The path
    // stays in `blocked`, which tells the loop what to put back.
    const auto blockCopies = [&](const SharedVxmImage&) {
        QString why;
        ReadCopies::newFolder(&why);
        blocked = ReadCopies::sessionFolder();
        return !blocked.isEmpty() && QFile::rename(blocked, blocked + QStringLiteral(".aside"))
            && putBytes(blocked, "not a folder");
    };
    using Step = std::function<bool(const SharedVxmImage&)>;
    // A row acts before the first save, between the two, or during the first. The second save has
    // to give the row's reason, or succeed if the reason is empty.
    const struct {
        const char* what;
        Step beforeFirst; // before the first save
        Step between; // between the two saves
        // Compared as the beginning of the reported reason, with %1 standing for the blocked
        // folder.
        QString reason; // of the second save; empty: written
        bool duringFirst = false; // another picture put at the file as the first save takes its name
    } rows[] = {
        { "saved again", {}, {}, QString() },
        { "the copy removed", {}, [](const SharedVxmImage& image) { return QFile::remove(image->sourcePath()); },
            copyChanged },
        { "the copy truncated", {},
            [](const SharedVxmImage& image) {
                return ::truncate(QFile::encodeName(image->sourcePath()).constData(), 100) == 0;
            },
            copyChanged },
        { "the copy replaced by another picture", {},
            [&](const SharedVxmImage& image) { return putBytes(image->sourcePath(), readAll(otherPicture)); },
            copyChanged },
        { "the file removed", {}, [](const SharedVxmImage& image) { return QFile::remove(image->filePath()); },
            QStringLiteral("it no longer exists") },
        { "the file made unreadable", {},
            [](const SharedVxmImage& image) {
                // Taking the read permission away does not stop a superuser, so the thread gives
                // up that power as well. It gets it back right after the second save.
                return QFile::setPermissions(image->filePath(), QFileDevice::WriteOwner) && overridePermissions(false);
            },
            QStringLiteral("it can no longer be read: Permission denied") },
        { "the file made a pipe", {},
            [](const SharedVxmImage& image) {
                // The photograph is unlinked first because mkfifo fails on a name that exists.
                const QByteArray name = QFile::encodeName(image->filePath());
                return ::unlink(name.constData()) == 0 && ::mkfifo(name.constData(), 0600) == 0;
            },
            QStringLiteral("it can no longer be read: not a regular file") },
        { "the file made a link to itself", {},
            [](const SharedVxmImage& image) {
                // Following such a link never ends, so the system answers with ELOOP. The expected
                // text comes from strerror, so it matches the wording of the system the test runs
                // on.
                return QFile::remove(image->filePath()) && QFile::link(image->filePath(), image->filePath());
            },
            QStringLiteral("it can no longer be read: ") + QString::fromLocal8Bit(std::strerror(ELOOP)) },
        { "no copy could be kept", blockCopies, {},
            QStringLiteral("the picture it was opened with could not be kept after it was written (the folder %1 "
                           "cannot be written: ") },
        { "another picture put in place as it is written", {}, {}, QString(), true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        const QString file = writePhoto(QStringLiteral("src/photo.jpg"), "astronaut.png");
        otherPicture = writePhoto(QStringLiteral("other/coffee.jpg"), "coffee.png");
        // The same document goes through both saves. What it remembers from the first, such as
        // where the copy of the bytes read is kept, decides how the second one goes.
        const SharedVxmImage image = document(file);
        if (row.beforeFirst) {
            ASSERT_TRUE(row.beforeFirst(image));
        }
        if (row.duringFirst) {
            // Set just before the first save: which picture to put in place, and at which file.
            qputenv("LUMVANE_REPLACE_WITH", QFile::encodeName(otherPicture));
            qputenv("LUMVANE_REPLACE_TARGET", QFile::encodeName(file));
        }
        // In place and without backups, so the second save cannot fall back on a backup file.
        const JobRun first = BatchSaveTest::run({ image }, configuration(2, 0, 3));
        // Unset in every row, whether it was set or not, so the target does not carry over into a
        // later save.
        qunsetenv("LUMVANE_REPLACE_TARGET");
        // The folder is usable again before the second save. The refusal then comes from the copy
        // that was not kept the first time, not from a folder still blocked.
        if (!blocked.isEmpty()) {
            QFile::remove(blocked);
            ASSERT_TRUE(QFile::rename(blocked + QStringLiteral(".aside"), blocked));
        }
        // This row ends after the first save, which must fail, name the file and leave the other
        // program's picture in place.
        if (row.duringFirst) {
            EXPECT_EQ(first.failed, 1);
            EXPECT_EQ(first.failures,
                (QList<QPair<QString, QString>> {
                    qMakePair(file, QStringLiteral("it was replaced by another file after it was opened")) }));
            EXPECT_TRUE(readAll(file) == readAll(otherPicture)) << "the other program's file stays";
            continue;
        }
        // Holds for the row where no copy could be kept too: the first save succeeds there, and
        // only saving again is refused.
        ASSERT_EQ(first.failed, 0);
        const QByteArray written = readAll(file);
        ASSERT_TRUE(written.contains(comment().toUtf8()));
        if (row.between) {
            ASSERT_TRUE(row.between(image));
        }
        const JobRun second = BatchSaveTest::run({ image }, configuration(2, 0, 3));
        // Given back before the results are looked at, because the checks and the next round read
        // and write files as well. In rows that never gave it up this changes nothing.
        ASSERT_TRUE(overridePermissions(true));
        if (row.reason.isEmpty()) {
            EXPECT_EQ(second.failed, 0);
            EXPECT_TRUE(second.failures.isEmpty());
            // Equal bytes show that the second save started from the picture as first read.
            // Starting from the file already corrected would correct it twice.
            EXPECT_TRUE(readAll(file) == written) << "the picture read, written again";
            continue;
        }
        EXPECT_EQ(second.failed, 1);
        EXPECT_EQ(second.failures.size(), 1);
        // Goes on with the next row instead of ending the test, since first() below needs an
        // entry. `blocked` is cleared so that the next round does not try to put back a folder
        // that is already in place.
        if (second.failures.size() != 1) {
            blocked.clear();
            continue;
        }
        EXPECT_EQ(second.failures.first().first, file);
        // Only the row about the blocked folder has a %1, since its path is not known until that
        // round has run.
        const QString reason = row.reason.contains(QStringLiteral("%1"))
            ? row.reason.arg(QDir::toNativeSeparators(blocked))
            : row.reason;
        // A comparison of the beginning is enough because the reason for the blocked folder goes
        // on with a cause the table leaves open after "cannot be written: ".
        EXPECT_TRUE(second.failures.first().second.startsWith(reason)) << second.failures.first().second.toStdString();
        blocked.clear();
    }
}
