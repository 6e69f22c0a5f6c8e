// The log file: one line per Qt message, appended to a freshly opened file.

#include "Environment.h"
#include "LanguageStore.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

// Sends Qt's messages to a text log through a static handler. initLogging first drops an oversized
// log, then installs redirectMessageOutput, which opens, appends to and closes the file for each
// message. Both take the path from logFilePath, so a name given to setLogFileName counts from the
// next message on, while the size check covers just the name in force when initLogging runs.
QString Environment::m_logFileName = QStringLiteral("VexmoorSummitV3");

namespace {

// In bytes: a log of exactly 1000000 is kept, one of 1000001 is removed.
const qint64 kMaxLogSizeAtStart = 1000000;

const char* lineFormat(QtMsgType type)
{
    // The formats must take the same five arguments in the same order, since one fprintf call
    // serves them all.
    switch (type) {
    case QtDebugMsg:
        return "%s Debug: %s (%s:%u, %s)\n";
    case QtInfoMsg:
        return "%s Info: %s (%s:%u, %s)\n";
    case QtWarningMsg:
        return "%s Warning: %s (%s:%u, %s)\n";
    case QtCriticalMsg:
        return "%s Critical: %s (%s:%u, %s)\n";
    case QtFatalMsg:
        break;
    }
    return "%s Fatal: %s (%s:%u, %s)\n";
}

// Release builds carry no source information; a missing text is written
// the way the C library prints a null string.
const char* orNull(const char* text)
{
    return text ? text : "(null)";
}

} // namespace

QString Environment::logFileName()
{
    return m_logFileName;
}

void Environment::setLogFileName(const QString& name)
{
    m_logFileName = name;
}

QString Environment::logFilePath()
{
    return vexmoorSharedlocation(false) + QLatin1Char('/') + m_logFileName + QStringLiteral(".log");
}

void Environment::initLogging()
{
    const QFileInfo log(logFilePath());
    if (log.exists() && log.size() > kMaxLogSizeAtStart)
        QFile::remove(log.absoluteFilePath());

    // Installed after the removal and before the first qDebug below, so those lines already land
    // in the new or kept log.
    qInstallMessageHandler(redirectMessageOutput);

    const QVariant selected = EnvironmentDetail::languageStore()->value(QStringLiteral("SelectedLocale"));
    if (selected.isValid())
        qDebug() << "LOCALE from settings" << selected.toString();
    qDebug() << "Product Patchset"
             << "unknown";
}

void Environment::redirectMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray path = QDir::toNativeSeparators(logFilePath()).toUtf8();
    if (FILE* file = std::fopen(path.constData(), "a")) {
        const QByteArray text = message.toLocal8Bit();
        const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1();
        std::fprintf(file, lineFormat(type), stamp.constData(), text.constData(), orNull(context.file),
                     unsigned(context.line), orNull(context.function));
        std::fclose(file);
    }
    // Comes after fclose has flushed the line, and also runs when the log could not be opened.
    if (type == QtFatalMsg)
        std::abort();
}

const QLoggingCategory& Environment::CoreLibrary()
{
    static const QLoggingCategory category("core.lib");
    return category;
}
