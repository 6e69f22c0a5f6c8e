#pragma once
// A single-instance application for one user: the first instance is the
// primary and listens on a local socket; every later instance is a
// secondary that can send the primary a message and receive its answer.
//
// Socket and election lock lie in the per-user runtime folder
// (runtimeFolder()); the election is made under the lock: a socket that
// answers makes this instance a secondary, else a stale socket file is
// removed and this instance listens, so exactly one primary listens. The
// primary serves only peers of its own user. A message travels in one
// frame per connection (SingleApplicationFrame.h); the primary emits
// receivedMessage once per complete message and closes the connection when
// the handlers have returned; a secondary takes the bytes the primary
// writes back before closing as the answer.
//
// Everything runs on the GUI thread; nothing of a message exchange needs
// the primary's event loop within the sender's time-out, because the kernel
// queues the connection and the message until the primary reads them.

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleApplication : public QApplication {
    Q_OBJECT
public:
    // Elected in the constructor, or only when elect() is called: until
    // then the instance is no secondary and nothing listens.
    enum class Election { Now, Later };

    // Secondary instances are always allowed and the scope is the user.
    // timeout (ms) bounds the election: the wait for the election lock and
    // for the connection to a running primary.
    SingleApplication(int& argc, char** argv, int timeout, Election election = Election::Now);
    ~SingleApplication() override;

    // Takes part in the election once; later calls do nothing.
    void elect();

    // True in every instance but the primary.
    bool isSecondary() const;

    // In a secondary: connects (again) to the primary, waiting up to timeout
    // ms, and writes the message, waiting up to timeout ms for it to be
    // written. The answer arrives later as receivedMessage(0, answer,
    // socket) or, when the primary closes without answering, as
    // primaryLost(). False when the instance is the primary (nothing is
    // sent), when the message is larger than the frame allows, or when the
    // connection or the write did not succeed in time; primaryLost() then
    // follows once the event loop runs.
    bool sendMessage(const QByteArray& message, int timeout);

    // The per-user runtime folder (QStandardPaths::RuntimeLocation: owned
    // by the user, mode 0700); empty when there is none.
    static QString runtimeFolder();

    // The name the socket is reached by: its absolute path, or, where that
    // does not fit in a socket address, a path through a descriptor of the
    // runtime folder that this instance holds open; empty when there is no
    // runtime folder.
    QString serverPath() const { return m_serverPath; }

signals:
    // In the primary: one complete message of a secondary, with the socket
    // on which to write the answer; the connection is closed after the
    // handlers return (pending bytes are written first). The socket lives
    // until then, also when the secondary goes while a handler runs an
    // event loop; it is then no longer connected and takes no answer. In a
    // secondary: the primary's answer with instanceId 0, once the primary
    // has closed the connection.
    void receivedMessage(quint32 instanceId, QByteArray message, QLocalSocket* socket);
    // In a secondary: the connection ended before any answer byte arrived
    // (the primary died or answered nothing), or sendMessage failed.
    void primaryLost();

private:
    struct Incoming {
        QByteArray header;
        QByteArray payload;
        quint32 instanceId = 0;
        quint32 length = 0;
        bool haveHeader = false;
        bool done = false;
        // The handlers of its message are running: the socket they were
        // given stays, and a connection that ends meanwhile is let go after.
        bool handling = false;
        bool ended = false;
    };

    void listen();
    void acceptConnections();
    void readIncoming(QLocalSocket* socket);
    void dropIncoming(QLocalSocket* socket, const char* reason);
    void forgetIncoming(QLocalSocket* socket);

    void readAnswer();
    void finishAnswer();
    void failSend();

    int m_timeout;
    bool m_elected = false;
    bool m_secondary = false;
    QString m_serverPath;
    int m_folderFd = -1;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, Incoming> m_incoming;

    QPointer<QLocalSocket> m_outgoing;
    QByteArray m_answer;
    bool m_answerPending = false;
};
