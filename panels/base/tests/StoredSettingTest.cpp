/*
 * Exercises storedsetting::store against the settings file that QSettings really uses. One test
 * runs a table of earlier and new values and reads each result back; the other watches the file's
 * inode number to tell whether a call wrote the file at all. Both set the application identity
 * first, because a default-constructed QSettings finds its file through it, and both remove their
 * key at the end.
 */
#include "StoredSetting.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Environment.h"

namespace {

// Returns 0 when stat fails, so a caller has to rule out 0 before comparing two results.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(StoredSetting, TheValueEndsStoredWhateverWasStoredBefore)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Stored Setting Test"), QStringLiteral("1"));
    const QString key = QStringLiteral("StoredSettingKey");
    const struct {
        const char* name;
        QVariant before; // invalid: nothing stored
        QVariant value;
    } cases[] = {
        { "nothing, true", QVariant(), QVariant(true) },
        { "nothing, false", QVariant(), QVariant(false) },
        { "true, false", QVariant(true), QVariant(false) },
        { "false, true", QVariant(false), QVariant(true) },
        { "an older int 1, false", QVariant(1), QVariant(false) },
        { "an older int 0, true", QVariant(0), QVariant(true) },
        { "the text true, true", QVariant(QStringLiteral("true")), QVariant(true) },
        { "2, 3", QVariant(2), QVariant(3) },
        { "3, 3", QVariant(3), QVariant(3) },
        { "a text, another", QVariant(QStringLiteral("a")), QVariant(QStringLiteral("b")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope destroys this object before store runs, which hands the earlier
            // value over first. Removing the key gives the "nothing" rows a truly absent entry.
            QSettings settings;
            settings.remove(key);
            if (c.before.isValid())
                settings.setValue(key, c.before);
        }
        if (c.value.type() == QVariant::Bool)
            storedsetting::store(key, c.value.toBool());
        else if (c.value.type() == QVariant::Int)
            storedsetting::store(key, c.value.toInt());
        else
            storedsetting::store(key, c.value.toString());
        QSettings settings;
        settings.sync();
        // Compared as text because a value read back from a file may have lost its type. An int 1
        // left in place of false would show here as "1" against "false".
        EXPECT_EQ(settings.value(key).toString(), c.value.toString());
        if (c.value.type() == QVariant::Bool)
            EXPECT_EQ(settings.value(key).toBool(), c.value.toBool());
    }
    QSettings().remove(key);
}

TEST(StoredSetting, AnUnchangedValueLeavesTheFileAlone)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Stored Setting Test"), QStringLiteral("1"));
    const QString key = QStringLiteral("StoredSettingUnchanged");
    QString file;
    {
        QSettings settings;
        settings.setValue(key, true);
        settings.sync();
        file = settings.fileName();
    }
    const ino_t before = inodeOf(file);
    // Without this stop, two failed lookups would both give 0 and pass as an unchanged file.
    ASSERT_NE(before, ino_t(0));
    storedsetting::store(key, true);
    EXPECT_EQ(inodeOf(file), before) << "the file was written again";
    storedsetting::store(key, false);
    // Shows that a real write does change the inode, so the equality above means something. No
    // sync comes in between: store must have reached the disk when it returns.
    EXPECT_NE(inodeOf(file), before);
    EXPECT_FALSE(QSettings().value(key).toBool());
    QSettings().remove(key);
}

} // namespace
