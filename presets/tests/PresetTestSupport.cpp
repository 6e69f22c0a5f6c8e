/*
 * Builds and scans small XML documents in memory, collects chosen log lines, and swaps
 * process-wide settings and the scene engine for the length of a test. The collected lines and the
 * replaced message handler are globals of this file, so CapturedLog objects must not overlap.
 * CapturedLog and SceneEngineInstalled undo their change in the destructor, while
 * useTestSettings() and useProduct() leave theirs in place.
 */
#include "PresetTestSupport.h"

#include "Environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSettings>
#include <QTextStream>

namespace PresetTest {

namespace {

// Guards g_lines, because Qt may call a message handler from several threads.
QMutex g_logMutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category can be null. Matching lines are kept here and not passed on; the rest go to the
    // earlier handler.
    if (context.category && QByteArray(context.category).startsWith("presets.")) {
        QMutexLocker lock(&g_logMutex);
        g_lines << message;
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void useTestSettings()
{
    // Both names must be set before QSettings is created, since they select the store that clear()
    // empties.
    QCoreApplication::setOrganizationName(QStringLiteral("LumvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("presets"));
    QSettings().clear();
}

QByteArray document(const QString& root, const std::function<void(QXmlStreamWriter&)>& fill)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    writer.writeStartElement(root);
    // The callback must close each element it opens, or the end element below would close the
    // wrong one.
    fill(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

std::unique_ptr<QXmlStreamReader> readerOnRoot(const QByteArray& xml)
{
    auto reader = std::make_unique<QXmlStreamReader>(xml);
    reader->readNextStartElement();
    return reader;
}

QStringList childNames(const QByteArray& xml, const QString& inside)
{
    auto reader = readerOnRoot(xml);
    // If no child has that name, the reader is at the root's end and the result is empty.
    if (!inside.isNull()) {
        while (reader->readNextStartElement()) {
            if (reader->name() == inside)
                break;
            reader->skipCurrentElement();
        }
    }
    QStringList names;
    while (reader->readNextStartElement()) {
        names << reader->name().toString();
        reader->skipCurrentElement();
    }
    return names;
}

QString elementText(const QByteArray& xml, const QString& name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return QString();
}

CapturedLog::CapturedLog()
{
    QMutexLocker lock(&g_logMutex);
    g_lines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("presets.*.debug=true"));
    g_previous = qInstallMessageHandler(capture);
}

CapturedLog::~CapturedLog()
{
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
}

QStringList CapturedLog::lines() const
{
    QMutexLocker lock(&g_logMutex);
    return g_lines;
}

void useProduct(const char* productId)
{
    Environment::setProductId(productId);
}

SceneEngineInstalled::SceneEngineInstalled()
    : m_previous(Environment::aiEngine())
{
    Environment::setAiEngine(&m_engine);
}

SceneEngineInstalled::~SceneEngineInstalled()
{
    // Runs before m_engine is destroyed, so the environment does not keep a pointer to it.
    Environment::setAiEngine(m_previous);
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // The line is already trimmed, so an indented # line is left out too.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

} // namespace PresetTest
