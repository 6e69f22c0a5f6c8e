#pragma once
// What the instances of the standalone program say to each other. A
// secondary sends one path, "::"-joined paths or "quit"; the primary
// answers with the decimal text of a result. The export server corrects
// each sent file in place with its own copy of the preset; an editor window
// opens the sent files and answers 0.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class ATApp;
class ATConfig;
class QCommandLineOption;
class QDir;
class Preset;
class QLocalSocket;
class QVXMPlatform;
class SDGroupManager;
class SingleApplication;

namespace programmessages {

// The name a secondary sends for file: an absolute one as it is, a
// relative one made absolute against folder; empty for a relative name
// when folder could not be determined (an empty or relative path).
QString absoluteName(const QString& file, const QDir& folder);

// The file names among arguments: an empty one names no file and is
// dropped.
QStringList fileNames(const QStringList& arguments);

// The message a secondary sends for its positional arguments: one path, or
// "::" + path for each of several, every relative one made absolute against
// folder (the sender's working folder); absolute paths travel as they are.
// Empty names are dropped: in the message they would join the name beside
// them.
QByteArray messageForFiles(const QStringList& files, const QDir& folder);

// The paths of a message: UTF-8 up to its first zero byte, split at every
// "::"; a part that is not an absolute path is the rest of the name before
// it, which held "::". Empty parts between two paths are dropped, those at
// the end belong to the last path.
QStringList filesOfMessage(const QByteArray& message);

// The relative names among files when folder could not be determined,
// each with the reason: they have nothing to stand on.
QList<QPair<QString, QString>> rootlessFiles(const QStringList& files, const QDir& folder);

// The names of files that cannot reach the primary as the file they name,
// each with the reason: the rootless ones, and a name that filesOfMessage
// would not give back whole.
QList<QPair<QString, QString>> unsendableFiles(const QStringList& files, const QDir& folder);

// The file names among given, the arguments as the command line holds
// them (bytes, without the program's name), that are not text in the
// locale's encoding, as given, with the reason: the positional arguments
// and the values of the options named in fileOptions, in every form a
// QCommandLineParser with options takes them (-lX, -l=X, -l X, --l=X,
// --l X). Read as text such a name would reach another file.
QList<QPair<QByteArray, QString>> undecodableFiles(const QList<QByteArray>& given,
    const QList<QCommandLineOption>& options, const QStringList& fileOptions);

// The relative names among files when folder, the working folder as
// decoded, does not encode back to working, its name as the system gives
// it: against folder they would reach a file of another folder. Each named
// as working joined with it, with the reason; none when working is empty.
QList<QPair<QByteArray, QString>> undecodableFolderFiles(const QStringList& files, const QDir& folder,
    const QByteArray& working);

// A name (or any text) for a message on the terminal: its bytes as they
// stand, but for control characters (C0, DEL and C1, encoded or as a lone
// byte), each shown as \xHH: printed as they are they would steer the
// terminal.
QByteArray shownOnTerminal(const QByteArray& bytes);

// The number an answer gives: its decimal value, 0 when it is none.
int answerValue(const QByteArray& answer);

// Writes answer to the socket and waits up to 30 s for it to go out;
// nothing (false) when the socket is no longer connected.
bool writeAnswer(QLocalSocket* socket, const QByteArray& answer);

// Makes a secondary end its event loop with the primary's answer, or with
// 1 when the primary goes before answering or the message cannot be sent.
// With log, the answer is logged as "response".
void connectReply(SingleApplication* app, bool log);

// The hidden export server's state between messages.
class ExportServer {
public:
    // platform: the long-lived writer, deleted on "quit"; analytics may be
    // null (nothing recorded). None of the others is owned.
    ExportServer(QVXMPlatform* platform, float quality, SDGroupManager* scenes, QString presetName,
        QSharedPointer<Preset> preset, ATApp* analytics, ATConfig* config);

    // One message: "quit" ends the session and the event loop with 0 and
    // answers nothing; anything else is a path corrected in place, answered
    // with the engine's result while the sender still waits. Returns whether
    // an answer was written.
    bool handle(const QByteArray& message, QLocalSocket* socket);

    // Corrects path in place with a copy of the preset: the engine's code.
    int exportFile(const QString& path);

private:
    QVXMPlatform* m_platform;
    float m_quality;
    SDGroupManager* m_scenes;
    QString m_presetName;
    QSharedPointer<Preset> m_preset;
    ATApp* m_analytics;
    ATConfig* m_config;
};

} // namespace programmessages
