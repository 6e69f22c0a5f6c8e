#include "ProgramMessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTextCodec>
#include <QtDebug>
#include <cstring>
#include <memory>

#include "FileUtils.h"
#include "LRMainWindow.h"
#include "ParamsEventString.h"
#include "Preset.h"
#include "QVXMAIDetection.h"
#include "QVXMPlatform.h"
#include "SDGroupManager.h"
#include "SingleApplication.h"
#include "VXMRecords.h"
#include "apptrack.h"
#include "atconfig.h"

namespace programmessages {

namespace {

constexpr int kAnswerWaitMs = 30000;

QString textUpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString localeCodecName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

} // namespace

QString absoluteName(const QString& file, const QDir& folder)
{
    // Only a leading "/" makes a name absolute: Qt would also take one
    // that starts with ":" for a resource path.
    if (file.isEmpty() || file.startsWith(QLatin1Char('/')))
        return file;
    // A folder that could not be determined (removed, unreachable) would
    // root the name at "/".
    const QString base = folder.path();
    if (!base.startsWith(QLatin1Char('/')))
        return QString();
    return base.endsWith(QLatin1Char('/')) ? base + file : base + QLatin1Char('/') + file;
}

QStringList fileNames(const QStringList& arguments)
{
    QStringList names;
    for (const QString& argument : arguments)
        if (!argument.isEmpty())
            names << argument;
    return names;
}

QByteArray messageForFiles(const QStringList& files, const QDir& folder)
{
    // The primary resolves names against its own working folder, so a
    // relative name would reach a file of another folder.
    const auto absolute = [&folder](const QString& file) { return absoluteName(file, folder); };
    const QStringList names = fileNames(files);
    if (names.size() == 1)
        return absolute(names.first()).toUtf8();
    QString joined;
    for (const QString& file : names)
        joined += QStringLiteral("::") + absolute(file);
    return joined.toUtf8();
}

QStringList filesOfMessage(const QByteArray& message)
{
    // Every name a later start sends is absolute: a part that is not goes
    // with the name before it, whose "::" the split took apart. Empty parts
    // between two names are dropped; at the end they are the last name's.
    const QString separator = QStringLiteral("::");
    QStringList files;
    QString pending;
    for (const QString& part : textUpToZero(message).split(separator)) {
        if (part.isEmpty()) {
            pending += separator;
            continue;
        }
        if (files.isEmpty() || part.startsWith(QLatin1Char('/')))
            files << part;
        else
            files.last() += pending + separator + part;
        pending.clear();
    }
    if (!files.isEmpty())
        files.last() += pending;
    return files;
}

QList<QPair<QString, QString>> rootlessFiles(const QStringList& files, const QDir& folder)
{
    QList<QPair<QString, QString>> refused;
    for (const QString& file : files)
        if (!file.isEmpty() && absoluteName(file, folder).isEmpty())
            refused.append({ file, QStringLiteral("the working folder cannot be determined (was it removed?); give "
                                                  "the file's absolute name") });
    return refused;
}

QList<QPair<QString, QString>> unsendableFiles(const QStringList& files, const QDir& folder)
{
    const QStringList names = fileNames(files);
    QList<QPair<QString, QString>> refused = rootlessFiles(names, folder);
    for (int i = 0; i < names.size(); ++i) {
        const QString sent = absoluteName(names.at(i), folder);
        if (sent.isEmpty())
            continue;
        // Between names where it has them in the message, it must come out
        // whole.
        QStringList around { sent };
        if (i > 0)
            around.prepend(QStringLiteral("/"));
        if (i + 1 < names.size())
            around.append(QStringLiteral("/"));
        if (filesOfMessage(messageForFiles(around, folder)) != around)
            refused.append({ names.at(i), QStringLiteral("its name cannot be handed to the running instance whole "
                                                         "(\"::\" starts a new name there); rename it or its folder") });
    }
    return refused;
}

QList<QPair<QByteArray, QString>> undecodableFiles(const QList<QByteArray>& given,
    const QList<QCommandLineOption>& options, const QStringList& fileOptions)
{
    // Read as Latin-1 every byte stands for itself: the same parser finds
    // each name where it finds the decoded one (the locale's encoding keeps
    // "-" and "=" as they are), an option's value attached or not, and gives
    // its bytes back whole.
    QCommandLineParser parser;
    parser.addOptions(options);
    QStringList arguments { QStringLiteral("LumvaneLR") };
    for (const QByteArray& bytes : given)
        arguments << QString::fromLatin1(bytes);
    parser.parse(arguments);
    QStringList names = parser.positionalArguments();
    for (const QString& option : fileOptions)
        names += parser.values(option);
    QList<QPair<QByteArray, QString>> refused;
    for (const QString& name : names) {
        const QByteArray bytes = name.toLatin1();
        if (QFile::encodeName(QFile::decodeName(bytes)) != bytes)
            refused.append({ bytes, QStringLiteral("its name is not valid %1: read as text it would name another "
                                                   "file; rename it")
                                        .arg(localeCodecName()) });
    }
    return refused;
}

QList<QPair<QByteArray, QString>> undecodableFolderFiles(const QStringList& files, const QDir& folder,
    const QByteArray& working)
{
    QList<QPair<QByteArray, QString>> refused;
    if (working.isEmpty() || QFile::encodeName(folder.path()) == working)
        return refused;
    for (const QString& file : fileNames(files))
        if (!file.startsWith(QLatin1Char('/')))
            refused.append({ working + '/' + QFile::encodeName(file),
                QStringLiteral("the name of its working folder is not valid %1: read as text it would name a file "
                               "of another folder; rename the folder")
                    .arg(localeCodecName()) });
    return refused;
}

QByteArray shownOnTerminal(const QByteArray& bytes)
{
    QByteArray shown;
    const auto escape = [&shown](uchar byte) {
        static const char digits[] = "0123456789abcdef";
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 15];
    };
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const uchar lead = uchar(bytes.at(i));
        // The length of a well-formed UTF-8 sequence at i, and its code
        // point; 1 for a byte that starts none.
        int length = 1;
        uint code = lead;
        if (lead >= 0xc2 && lead < 0xf5) {
            const int wanted = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            uint value = lead & (0x3f >> (wanted - 1));
            int n = 1;
            for (; n < wanted && i + n < size && (uchar(bytes.at(i + n)) & 0xc0) == 0x80; ++n)
                value = (value << 6) | (uchar(bytes.at(i + n)) & 0x3f);
            const uint least = wanted == 2 ? 0x80 : wanted == 3 ? 0x800 : 0x10000;
            if (n == wanted && value >= least && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff)) {
                length = wanted;
                code = value;
            }
        }
        const bool control = code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0);
        for (int n = 0; n < length; ++n) {
            if (control)
                escape(uchar(bytes.at(i + n)));
            else
                shown += bytes.at(i + n);
        }
        i += length;
    }
    return shown;
}

int answerValue(const QByteArray& answer)
{
    bool ok = false;
    const int value = answer.toInt(&ok, 10);
    return ok ? value : 0;
}

bool writeAnswer(QLocalSocket* socket, const QByteArray& answer)
{
    // A secondary that gave up while the answer was worked out has closed
    // its end: the answer is dropped.
    if (!socket || socket->state() != QLocalSocket::ConnectedState) {
        qDebug() << "the later start is gone; answer dropped" << answer;
        return false;
    }
    socket->write(answer);
    socket->flush();
    socket->waitForBytesWritten(kAnswerWaitMs);
    return true;
}

void connectReply(SingleApplication* app, bool log)
{
    QObject::connect(app, &SingleApplication::receivedMessage, app, [log](quint32, QByteArray answer, QLocalSocket*) {
        const int value = answerValue(answer);
        if (log)
            qDebug() << "response" << value;
        QCoreApplication::exit(value);
    });
    // A primary that dies, or a message that cannot be delivered, would
    // otherwise leave the secondary waiting for ever.
    QObject::connect(app, &SingleApplication::primaryLost, app, [] {
        qWarning() << "no answer from the primary instance";
        QCoreApplication::exit(1);
    });
}

ExportServer::ExportServer(QVXMPlatform* platform, float quality, SDGroupManager* scenes, QString presetName,
    QSharedPointer<Preset> preset, ATApp* analytics, ATConfig* config)
    : m_platform(platform)
    , m_quality(quality)
    , m_scenes(scenes)
    , m_presetName(std::move(presetName))
    , m_preset(std::move(preset))
    , m_analytics(analytics)
    , m_config(config)
{
}

int ExportServer::exportFile(const QString& path)
{
    // The bytes corrected: a file that holds others when the output takes
    // its name was put there by another program meanwhile, and stays.
    const FileUtils::Content read = FileUtils::contentOf(path);
    VXMSaveSettings save;
    std::memset(&save, 0, sizeof(save));
    save.JPEGQuality = m_quality;
    save.iColorSpace = 3;
    VXMCropSettings crop;
    std::memset(&crop, 0, sizeof(crop));
    crop.crop_center_x = 0.5f;
    crop.crop_center_y = 0.5f;
    crop.crop_w = 1.0f;
    crop.crop_h = 1.0f;

    // Every file works on its own copy: what one analysis finds never
    // reaches another file.
    auto preset = QSharedPointer<Preset>::create();
    preset->copyValues(m_preset);
    const bool scenePreset = m_scenes && m_scenes->hasSDPresetNamed(m_presetName);
    const auto* first = preset->params(0);
    const bool autoSkin = first && first->bGroupSkintone && first->bSkintone && first->bSkintoneAuto;
    const bool autoColour = first && first->dp2_bEnable && first->dp2_bAuto;
    if (scenePreset || autoSkin || autoColour) {
        QVXMPlatform detection(QVXMPlatform::NO_PRECALC);
        if (detection.loadImageFromFile(path, nullptr, 2400) == 0) {
            const VXMAIDetection found = detection.detectClass();
            qWarning() << "batch with " << m_presetName << " SD preset detected scene: " << found.sceneClass;
            qWarning() << "image: " << path;
            if (scenePreset) {
                if (const QSharedPointer<Preset> category = m_scenes->getPresetForCategory(found.sceneClass))
                    preset->copyValues(category);
            }
            QVXMAIDetection record;
            record.sceneClass = found.sceneClass;
            record.skinValue = found.skinValue;
            record.doneFlag = found.done;
            record.darkSkin = found.darkSkin;
            VXMParams* layer0 = preset->params(0);
            if (layer0 && layer0->dp2_bEnable && layer0->dp2_bAuto) {
                const VXMParams colour = detection.detectAicolorParams();
                record.aiColorValid = colour.dp2_bEnable;
                record.aiColorDeltaR = colour.dp2_bEnable ? colour.dp2_iDeltaR : 0;
                record.aiColorDeltaB = colour.dp2_bEnable ? colour.dp2_iDeltaB : 0;
            }
            if (layer0)
                detection.updateVxmParamsForApply(layer0, record);
        }
    }

    // A file written under another name (a BMP or RAW file as JPEG) takes a
    // free name: the JPEG a camera wrote beside its RAW file stays.
    const QString destination = LRMainWindow::inPlaceDestination(path);
    m_platform->setReplaceCheck([path, destination, read](const QString& replaced, const QString&) {
        // The free name beside the file: whatever is found there is
        // another program's.
        if (destination != path && !replaced.isEmpty())
            return QStringLiteral("another file was put at its name; that file is kept");
        if (!read.isRead())
            return QString();
        const QString looked = destination == path ? replaced : path;
        if (!FileUtils::contentOf(looked).sameBytes(read))
            return QStringLiteral("it was changed or replaced while it was corrected");
        return QString();
    });
    const int result = m_platform->processImageFromPath(path, destination,
        preset->paramsStack(), true, &save, &crop, false,
        QStringLiteral("VexmoorSummitLR"), nullptr, 0, 0, nullptr, nullptr, QList<VXM_FACE>(), nullptr);
    m_platform->setReplaceCheck({});
    if (result != 0 && !m_platform->writeFailure().isEmpty())
        qWarning().noquote() << QStringLiteral("not written: %1: %2").arg(destination, m_platform->writeFailure());
    if (m_analytics)
        m_analytics->EventTrackTxt("export", "image_saved", getEventStringForParams(preset, false));
    return result;
}

bool ExportServer::handle(const QByteArray& message, QLocalSocket* socket)
{
    qDebug() << "message=" << message;
    if (message == "quit") {
        if (m_analytics) {
            m_analytics->Stop();
            if (m_config)
                m_config->WriteJsonFile(m_analytics, true);
        }
        delete m_platform;
        m_platform = nullptr;
        QCoreApplication::exit(0);
        return false;
    }
    if (!m_platform)
        return false;
    if (m_analytics)
        m_analytics->EventTrackNum("import", "image_opened", 1);
    const QString path = textUpToZero(message);
    const QByteArray answer = QByteArray::number(exportFile(path));
    qDebug() << "response" << answer;
    return writeAnswer(socket, answer);
}

} // namespace programmessages
