/*
 * Checks what Environment keeps between runs or reads from files: the language choice,
 * translations, the last save folder, time stamps for occasional work, text overrides and plain
 * text files. Many tests set a value through Environment and read it back through QSettings, or
 * the other way round, so key names and stored formats are fixed here too. Settings and overrides
 * outlive a single test, so tests use keys of their own or remove what they stored. MessageCapture
 * stands in for the message handler where a warning is part of the expected result.
 */
#include "Environment.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QThread>
#include <QTranslator>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Collects the messages written while it lives.
class MessageCapture {
public:
    // The list is static and emptied here, so a second capture would wipe the messages of one
    // still alive. Use one at a time.
    MessageCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    // Puts back whichever handler was active before, so captures have to end in the reverse order
    // of their creation.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }

    const std::vector<LoggedMessage>& messages() const { return s_messages; }
    bool contains(const QString& text) const
    {
        for (const LoggedMessage& m : s_messages)
            if (m.text == text)
                return true;
        return false;
    }

private:
    // Qt takes a plain function pointer without user data, so the handler is static and the
    // messages live in a static list. The category is copied because the context is only valid
    // during the call.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_messages.push_back({ type, QString::fromLatin1(context.category), text });
    }

    static std::vector<LoggedMessage> s_messages;
    QtMessageHandler m_previous;
};

std::vector<LoggedMessage> MessageCapture::s_messages;

// Writes a file under the test home and returns its path. An existing file of that name is
// replaced. The local QFile closes on return, so the bytes are on disk before the caller passes
// the path on.
QString writeTextFile(const QString& name, const QByteArray& bytes)
{
    const QString dir = TestHome::root() + QStringLiteral("/files");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

class EnvironmentSettings : public ::testing::Test {
protected:
    // Resets the names and the product id, but neither the stored settings nor the loaded
    // overrides; those carry over from test to test.
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"),
                             QStringLiteral("1.4.1.500"));
        Environment::setProductId("Lumvane Photo");
    }
};

TEST_F(EnvironmentSettings, LocaleIsSharedThroughTheBrandsLanguageStore)
{
    Environment::setLocale(QLocale(QStringLiteral("de")));
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("de"));
    // Another program of the brand, with other application names.
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"), QStringLiteral("1.4.1.500"));
    // The application name has changed but the language has not, so its store cannot be the one
    // QSettings picks by default. The check below reads that store by name.
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("de"));
    EXPECT_EQ(QSettings(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"))
                  .value(QStringLiteral("SelectedLocale"))
                  .toString(),
              QStringLiteral("de"));

    // The engine brand keeps its own choice.
    Environment::setProductId("Vexmoor Deskline v3");
    Environment::setLocale(QLocale(QStringLiteral("fr")));
    // For this product id the choice goes to a different organisation and application.
    EXPECT_EQ(QSettings(QStringLiteral("Dornak"), QStringLiteral("Dornak Suitehub"))
                  .value(QStringLiteral("SelectedLocale"))
                  .toString(),
              QStringLiteral("fr"));
    Environment::setProductId("Lumvane Photo");
    // Switching the id back finds the first choice untouched by the French one.
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("de"));
}

// The language is not read from its store on every call, yet every change
// of the store shows at once: through setLocale, written by another program
// of the brand (the same length, in the same instant), removed, or under the
// other brand.
TEST_F(EnvironmentSettings, TheLocaleFollowsEveryWriteOfTheStore)
{
    // A fresh object for each access. It ends with the full expression and saves its change then,
    // much as another program would.
    auto store = [] { return QSettings(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo")); };
    // All codes have two letters, so the file length never changes, and the closing de returns to
    // a value seen before. A cache that compared only lengths would give the previous language.
    const char* const codes[] = { "de", "fr", "es", "nl", "de" };
    for (const char* code : codes) {
        store().setValue(QStringLiteral("SelectedLocale"), QString::fromLatin1(code));
        EXPECT_EQ(Environment::locale().bcp47Name(), QString::fromLatin1(code));
        EXPECT_EQ(Environment::languageIsoCode(), QString::fromLatin1(code));
    }
    Environment::setLocale(QLocale(QStringLiteral("ja")));
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("ja"));
    store().remove(QStringLiteral("SelectedLocale"));
    // Removing the key leads back to the system locale and not to the language last returned.
    EXPECT_EQ(Environment::locale(), QLocale::system());

    store().setValue(QStringLiteral("SelectedLocale"), QStringLiteral("ko"));
    Environment::setProductId("Vexmoor Deskline v3");
    QSettings(QStringLiteral("Dornak"), QStringLiteral("Dornak Suitehub"))
        .setValue(QStringLiteral("SelectedLocale"), QStringLiteral("ru"));
    // No setLocale here: changing the product id alone must switch to the other store, and back
    // again below.
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("ru"));
    Environment::setProductId("Lumvane Photo");
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("ko"));
    // Leaves no language behind for later tests.
    store().remove(QStringLiteral("SelectedLocale"));
}

TEST_F(EnvironmentSettings, LanguageCodes)
{
    for (const char* code : { "en", "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" }) {
        Environment::setLocale(QString::fromLatin1(code));
        EXPECT_EQ(Environment::languageIsoCode(), QString::fromLatin1(code));
    }

    // A known starting point: neither of the refused codes below may change it.
    Environment::setLocale(QStringLiteral("de"));
    MessageCapture capture;
    Environment::setLocale(QStringLiteral("EN"));
    Environment::setLocale(QStringLiteral("it"));
    EXPECT_EQ(Environment::languageIsoCode(), QStringLiteral("de"));
    EXPECT_TRUE(capture.contains(QStringLiteral("no localization for \"EN\"")));
    // This message is logged for the unsupported code as well, so seeing it in a log does not
    // prove that the language changed.
    EXPECT_TRUE(capture.contains(QStringLiteral("setting language for \"it\"")));
}

TEST_F(EnvironmentSettings, LanguageIsoCodeIsTheLanguagePart)
{
    Environment::setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Plain pt stands for Brazilian Portuguese in Qt, so the European variant keeps its country in
    // the full name. The two-letter code drops it.
    EXPECT_EQ(Environment::locale().bcp47Name(), QStringLiteral("pt-PT"));
    EXPECT_EQ(Environment::languageIsoCode(), QStringLiteral("pt"));
}

TEST_F(EnvironmentSettings, EveryLanguageHasATranslation)
{
    for (const char* code : { "en", "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" }) {
        // The caller owns the returned translator, hence the unique_ptr in these tests.
        std::unique_ptr<QTranslator> translator(Environment::loadTranslation(QLocale(QString::fromLatin1(code))));
        ASSERT_NE(translator, nullptr) << code;
        // translate returns a null string for a text it has no entry for. English is left out
        // because the source text is already English.
        if (QLatin1String(code) != QLatin1String("en")) {
            EXPECT_NE(translator->translate("QObject", "Favorites"), QString()) << code;
        }
    }
    // A country variant falls back to its language.
    std::unique_ptr<QTranslator> swiss(Environment::loadTranslation(QLocale(QLocale::German, QLocale::Switzerland)));
    ASSERT_NE(swiss, nullptr);
    EXPECT_EQ(swiss->translate("QObject", "Favorites"), QStringLiteral("Favoriten"));

    // An unknown language gives a null pointer, not an empty translator, so callers must check
    // before installing it.
    EXPECT_EQ(Environment::loadTranslation(QLocale(QLocale::Swahili)), nullptr);
    // German exists in the default place; the null result here shows that a folder given
    // explicitly is used instead of it.
    EXPECT_EQ(Environment::loadTranslation(QLocale(QLocale::German), QStringLiteral("language"),
                                           QStringLiteral("/no/such/folder")),
              nullptr);
}

TEST_F(EnvironmentSettings, QtsOwnTranslation)
{
    const QString installedFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // The test needs Qt's translation files on the machine and stops with a hint when they are
    // absent.
    ASSERT_TRUE(QFile::exists(installedFolder + QStringLiteral("/qt_de.qm")))
        << "Qt's translations are missing (package qttranslations5-l10n)";
    std::unique_ptr<QTranslator> installed(Environment::loadQtTranslation(QLocale(QLocale::German)));
    ASSERT_NE(installed, nullptr);
    // The entry belongs to Qt's own context, so it cannot come from the program's translation.
    EXPECT_EQ(installed->translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

    // A copy bundled in translations/ beside the executable comes first:
    // here one for a language Qt has none for.
    EXPECT_EQ(Environment::loadQtTranslation(QLocale(QLocale::Swahili)), nullptr);
    const QString bundledFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    const QString bundled = bundledFolder + QStringLiteral("/qt_sw.qm");
    ASSERT_TRUE(QDir().mkpath(bundledFolder));
    // QFile::copy never overwrites, so a copy left by an interrupted run would make the step below
    // fail.
    QFile::remove(bundled);
    // German content under the Swahili name: a German word for a Swahili locale then proves which
    // file was loaded.
    ASSERT_TRUE(QFile::copy(installedFolder + QStringLiteral("/qtbase_de.qm"), bundled));
    std::unique_ptr<QTranslator> fromBundle(Environment::loadQtTranslation(QLocale(QLocale::Swahili)));
    // Cleaned up before the assertion, so a failure does not leave the copy beside the executable.
    // rmdir only removes the folder if it is empty.
    QFile::remove(bundled);
    QDir().rmdir(bundledFolder);
    ASSERT_NE(fromBundle, nullptr);
    EXPECT_EQ(fromBundle->translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

TEST_F(EnvironmentSettings, LastSaveFolder)
{
    Environment::saveLastSaveFolder(QStringLiteral("/home/someone/Pictures/out"));
    EXPECT_EQ(Environment::getLastSaveFolder(), QStringLiteral("/home/someone/Pictures/out"));
    // Stored in the default settings of the current organisation and application, so unlike the
    // language it is not shared with a program of another name.
    EXPECT_EQ(QSettings().value(QStringLiteral("sLastSaveFolder")).toString(),
              QStringLiteral("/home/someone/Pictures/out"));
}

// Keys of their own for every run, as stamps persist in the settings.
QString freshKey(const char* name)
{
    // Id128 gives 32 hexadecimal digits without braces or dashes, so the key contains no
    // characters special to QSettings.
    return QString::fromLatin1(name) + QUuid::createUuid().toString(QUuid::Id128);
}

TEST_F(EnvironmentSettings, DoOnceaNumerOfMinutes)
{
    const QString key = freshKey("checkupdate");
    // The first call finds no stamp, returns true and stores the current time; the second comes
    // within the interval and returns false.
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(key, 1440));
    EXPECT_FALSE(Environment::doOnceaNumerOfMinutes(key, 1440));

    // A stamp a little more than a day old lets it happen again.
    const qint64 old = QDateTime::currentMSecsSinceEpoch() - qint64(1441) * 60000;
    // Stamps are milliseconds since the epoch, stored as decimal text. This one is 1441 times
    // 60000, or 86460000 ms, old: one minute beyond the interval of a day.
    QSettings().setValue(key, QString::number(old));
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(key, 1440));
    const qint64 rewritten = QSettings().value(key).toString().toLongLong();
    // Returning true also renews the stamp, otherwise the work would be due on every call from
    // then on.
    EXPECT_GT(rewritten, old + qint64(1440) * 60000);
    EXPECT_FALSE(Environment::doOnceaNumerOfMinutes(key, 1440));

    // Zero minutes: true once any time has passed.
    const QString quick = freshKey("quick");
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(quick, 0));
    // Lets the millisecond clock move on from the stamp just written, as without elapsed time the
    // result could be false.
    QThread::msleep(3);
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(quick, 0));

    // A stamp that is not a number counts as never.
    const QString garbled = freshKey("garbled");
    QSettings().setValue(garbled, QStringLiteral("soon"));
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(garbled, 1440));

    // Intervals beyond the 32-bit millisecond range do not wrap around.
    const QString yearly = freshKey("yearly");
    // A year is 525600 times 60000, or 31536000000 ms, far above the 2147483647 that a signed
    // 32-bit number can hold.
    EXPECT_TRUE(Environment::doOnceaNumerOfMinutes(yearly, 525600));
    EXPECT_FALSE(Environment::doOnceaNumerOfMinutes(yearly, 525600));
}

TEST_F(EnvironmentSettings, OverrideFileLines)
{
    struct Case {
        const char* name;
        // A byte array, not text, because some rows hold bytes that are not valid UTF-8.
        QByteArray line;
        const char* key;
        const char* expected; // the key itself when the line is skipped
    };
    // Accepted lines have a quoted key, one equals sign with optional spaces around it, a quoted
    // value and a semicolon as the very last character. Any other form is skipped as a whole. The
    // keys differ from row to row because overrides add up, and a repeated key could be answered
    // by an earlier row. In the last row each of the two bad bytes becomes one replacement
    // character, EF BF BD in UTF-8.
    const Case cases[] = {
        { "well formed", "\"a1\"=\"b1\";", "a1", "b1" },
        { "spaces around the equals sign", "\"a2\" = \"b2\";", "a2", "b2" },
        { "text after the last semicolon only", "\"a3\"=\"b;3\";", "a3", "b;3" },
        { "empty value", "\"a4\"=\"\";", "a4", "" },
        { "UTF-8 text", "\"gr\xc3\xbc\xc3\x9f\"=\"\xe6\x94\xb6\";", "gr\xc3\xbc\xc3\x9f", "\xe6\x94\xb6" },
        { "leading space", " \"a5\"=\"b5\";", "a5", "a5" },
        { "trailing space", "\"a6\"=\"b6\"; ", "a6", "a6" },
        { "no closing semicolon", "\"a7\"=\"b7\"", "a7", "a7" },
        { "equals sign in the value", "\"a8\"=\"b=8\";", "a8", "a8" },
        { "no equals sign", "\"a9\" \"b9\";", "a9", "a9" },
        { "unquoted value", "\"a10\"=b10;", "a10", "a10" },
        { "one quote in the key", "\"a11=\"b11\";", "a11", "a11" },
        { "invalid UTF-8 bytes", "\"a12\"=\"\xff\xfe\";", "a12", "\xef\xbf\xbd\xef\xbf\xbd" },
    };
    for (const Case& c : cases) {
        Environment::setConfigFile(writeTextFile(QStringLiteral("line.txt"), c.line + "\n"));
        // A skipped line shows as the key coming back, which differs from an accepted empty value,
        // where the result is empty.
        EXPECT_EQ(Environment::configString(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(EnvironmentSettings, OverrideFilesAddUpAndLaterLinesWin)
{
    // The first three bytes are a UTF-8 byte order mark; left in place, they would stand before
    // the opening quote and K1 would be lost. Bad and blank lines do not stop the reading, and the
    // last line counts although no newline follows it.
    Environment::setConfigFile(writeTextFile(QStringLiteral("first.txt"),
                                             "\xef\xbb\xbf\"K1\"=\"one\";\r\n"
                                             "garbage that is no pair\r\n"
                                             "\r\n"
                                             "\"K2\"=\"two\";\r\n"
                                             "\"K2\"=\"second two\";"));
    EXPECT_EQ(Environment::configString(QStringLiteral("K1")), QStringLiteral("one")) << "BOM and CRLF";
    EXPECT_EQ(Environment::configString(QStringLiteral("K2")), QStringLiteral("second two"));

    // The second file names K1 only, so it replaces that entry and leaves K2 from the first file
    // in force.
    Environment::setConfigFile(writeTextFile(QStringLiteral("second.txt"), "\"K1\"=\"Z\";\n"));
    EXPECT_EQ(Environment::configString(QStringLiteral("K1")), QStringLiteral("Z"));
    EXPECT_EQ(Environment::configString(QStringLiteral("K2")), QStringLiteral("second two")) << "not cleared";

    Environment::setConfigFile(TestHome::root() + QStringLiteral("/files/missing.txt"));
    // A missing file changes nothing: overrides loaded earlier stay.
    EXPECT_EQ(Environment::configString(QStringLiteral("K1")), QStringLiteral("Z"));
    EXPECT_EQ(Environment::configString(QStringLiteral("unknown")), QStringLiteral("unknown"));
}

TEST_F(EnvironmentSettings, ReadFile)
{
    // The length 5 is given because a plain literal would end at the zero byte. readFile itself
    // stops there, so cd is dropped.
    EXPECT_EQ(Environment::readFile(writeTextFile(QStringLiteral("nul.txt"), QByteArray("ab\0cd", 5))),
              QStringLiteral("ab"));
    // The literal is split since a hexadecimal escape takes every hex digit that follows: without
    // the gap the e would join the 9f.
    EXPECT_EQ(Environment::readFile(writeTextFile(QStringLiteral("utf8.txt"), "Gr\xc3\xbc\xc3\x9f" "e\n")),
              QString::fromUtf8("Grüße\n"));

    MessageCapture capture;
    const QString missing = TestHome::root() + QStringLiteral("/files/../files/none.txt");
    EXPECT_EQ(Environment::readFile(missing), QString());
    // Exactly one warning is expected. ASSERT is needed because front() on an empty list is
    // undefined.
    ASSERT_EQ(capture.messages().size(), 1u);
    const LoggedMessage& m = capture.messages().front();
    EXPECT_EQ(m.type, QtWarningMsg);
    EXPECT_EQ(m.category, QStringLiteral("core.lib"));
    // The warning names the absolute path in quotes, whatever form the caller passed in.
    EXPECT_EQ(m.text, QStringLiteral("Can't find file: \"%1\"").arg(QFileInfo(missing).absoluteFilePath()));
}

TEST_F(EnvironmentSettings, ReadFileThatCannotBeOpened)
{
    // A folder cannot be opened as a file, not even by the superuser; a
    // file without read permission only by others.
    QStringList paths { TestHome::root() + QStringLiteral("/files/a-folder.txt") };
    ASSERT_TRUE(QDir().mkpath(paths[0]));
    const QString locked = writeTextFile(QStringLiteral("locked.txt"), "secret");
    // Only the owner's write permission remains, so reading fails for ordinary users.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QFile probe(locked);
    // The superuser can open the file in spite of its permissions, so it joins the list only if
    // opening really fails for whoever runs the test.
    if (!probe.open(QIODevice::ReadOnly))
        paths << locked;
    for (const QString& path : paths) {
        // A new capture per path, so that the single expected message belongs to this path.
        MessageCapture capture;
        EXPECT_EQ(Environment::readFile(path), QString()) << path.toStdString();
        ASSERT_EQ(capture.messages().size(), 1u) << path.toStdString();
        // An existing but unreadable path is reported in different words from a missing one, while
        // the returned string is null in both cases.
        EXPECT_TRUE(capture.messages().front().text.startsWith(QStringLiteral("Can't open file: ")))
            << capture.messages().front().text.toStdString();
    }
}

} // namespace
