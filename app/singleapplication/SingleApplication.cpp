/*
 * Lets the instances of one user share a local socket in the runtime folder: the primary listens
 * on it, a secondary connects and sends. The election takes a file lock, probes the socket and
 * listens only when nobody answers and the lock is held. On the primary's side each connection has
 * an entry in m_incoming, where one framed message is collected, handed to the handlers and the
 * connection then closed. On the secondary's side one connection is kept at a time, and its
 * outcome, an answer or the loss of the primary, is reported through the event loop.
 */
#include "SingleApplication.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "SingleApplicationFrame.h"

namespace {

// One name for the instances of one application of one organisation.
QString instanceKey()
{
    // The newline keeps organisation "ab" with application "c" apart from "a" with "bc". The 16
    // hex digits kept from the hash give names of one length, whatever the two texts hold.
    const QByteArray id = QCoreApplication::organizationName().toUtf8() + '\n'
        + QCoreApplication::applicationName().toUtf8();
    return QStringLiteral("singleapp-")
        + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

// An exclusive flock on the lock file, tried until the deadline. The kernel
// drops it with the process, so a crashed holder leaves nothing behind.
class ElectionLock {
public:
    ElectionLock(const QString& path, int timeout)
    {
        // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
        // descriptor and keep the flock after this process closed its own. O_NOFOLLOW makes the
        // open fail when the file is a symbolic link.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            qWarning("SingleApplication: cannot open the lock file %s: %s", qPrintable(path), strerror(errno));
            return;
        }
        QDeadlineTimer deadline(timeout);
        for (;;) {
            // flock has no time-out of its own, so it is tried without blocking, every 5 ms. The
            // deadline is looked at after a try, so a timeout of 0 still gets one.
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                qWarning("SingleApplication: cannot lock %s: %s", qPrintable(path), strerror(errno));
                return;
            }
            if (deadline.hasExpired()) {
                qWarning("SingleApplication: the lock %s stayed held for %d ms", qPrintable(path), timeout);
                return;
            }
            QThread::msleep(5);
        }
    }
    ~ElectionLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ElectionLock(const ElectionLock&) = delete;
    ElectionLock& operator=(const ElectionLock&) = delete;

    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

bool peerIsOwnUser(QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    // The kernel supplies the peer's user id, so it doesn't depend on anything the peer sends. A
    // failed query counts as another user.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return false;
    return credentials.uid == ::geteuid();
}

// The name the socket is bound and reached by: its path, or, where that is
// longer than a socket address holds, the same file reached through a
// descriptor of its folder, which always fits. folderFd keeps that folder
// open (-1 when the path fits or the folder cannot be opened).
QString socketName(const QString& folder, const QString& file, int* folderFd)
{
    const QString path = folder + QLatin1Char('/') + file;
    // The comparison is strict because the terminating zero needs a place too: with the 108 bytes
    // Linux has here, an encoded path of 107 bytes is used directly and one of 108 takes the
    // detour.
    if (size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path))
        return path;
    *folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (*folderFd < 0) {
        qWarning("SingleApplication: cannot open %s: %s", qPrintable(folder), strerror(errno));
        return path;
    }
    // This name means the folder only within this process and only while the descriptor stays
    // open, which is why the caller keeps it in a member.
    return QStringLiteral("/proc/self/fd/%1/").arg(*folderFd) + file;
}

} // namespace

SingleApplication::SingleApplication(int& argc, char** argv, int timeout, Election election)
    : QApplication(argc, argv)
    , m_timeout(timeout)
{
    if (election == Election::Now)
        elect();
}

SingleApplication::~SingleApplication()
{
    if (m_outgoing) {
        // Aborting a connected socket emits disconnected, so the signals are cut first;
        // finishAnswer must not run on an object being destroyed.
        m_outgoing->disconnect(this);
        m_outgoing->abort();
    }
    // Closing the server removes its socket file.
    if (m_server)
        m_server->close();
    // Closed after the server, whose socket path may lead through this descriptor when the file is
    // removed.
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool SingleApplication::isSecondary() const
{
    return m_secondary;
}

QString SingleApplication::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

void SingleApplication::elect()
{
    if (m_elected)
        return;
    // Set before any outcome is known, so a repeated call changes nothing. Each return below that
    // leaves m_secondary alone makes this instance a primary.
    m_elected = true;
    const int timeout = m_timeout;
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        qCritical("SingleApplication: no per-user runtime folder; this instance is the primary and takes no "
                  "messages");
        return;
    }
    const QString key = instanceKey();
    m_serverPath = socketName(folder, key + QStringLiteral(".socket"), &m_folderFd);
    // Held until this function returns, so probing, clearing a stale socket and listening are one
    // step to other starting instances. Failing to get it doesn't end the election yet: the probe
    // may still find a primary, and then no lock is needed.
    ElectionLock lock(folder + QLatin1Char('/') + key + QStringLiteral(".lock"), timeout);

    QLocalSocket probe;
    probe.connectToServer(m_serverPath);
    if (probe.waitForConnected(timeout)) {
        m_secondary = true;
        probe.abort();
        return;
    }
    if (probe.state() == QLocalSocket::ConnectingState) {
        // A primary whose queue stayed full is still the primary.
        m_secondary = true;
        probe.abort();
        return;
    }
    const QLocalSocket::LocalSocketError error = probe.error();
    // These two errors mean that no socket file exists or that nobody listens on it. After another
    // error a primary may still be there, so its socket file is left alone.
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
        qCritical("SingleApplication: cannot reach %s (%s); this instance is the primary and takes no messages",
            qPrintable(m_serverPath), qPrintable(probe.errorString()));
        return;
    }
    if (!lock.locked()) {
        // Without the lock another instance may be taking over the same
        // stale socket; listening too could leave two primaries.
        qCritical("SingleApplication: no election lock; this instance is the primary and takes no messages");
        return;
    }
    listen();
}

// Called with the election lock held; without it, removing the file could cut off a primary that
// had just begun to listen. On failure m_server goes back to null, and the instance stays a
// primary without messages.
void SingleApplication::listen()
{
    // Nobody answers on the socket file: a crashed primary left it.
    QLocalServer::removeServer(m_serverPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverPath)) {
        qCritical("SingleApplication: cannot listen on %s (%s); this instance is the primary and takes no messages",
            qPrintable(m_serverPath), qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::acceptConnections);
}

void SingleApplication::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        if (!peerIsOwnUser(socket)) {
            qWarning("SingleApplication: refused a connection of another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_incoming.insert(socket, Incoming());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readIncoming(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            const auto it = m_incoming.constFind(socket);
            // An election probe connects and leaves without sending a byte, so an empty header
            // ends quietly.
            if (it != m_incoming.constEnd() && !it->done && (it->haveHeader || !it->header.isEmpty()))
                qWarning("SingleApplication: dropped a message that ended before its last byte");
            forgetIncoming(socket);
        });
        // Bytes may have arrived before the connection was taken.
        readIncoming(socket);
    }
}

// Runs again for each portion that arrives and goes on from what the entry holds. For a length of
// 10 arriving as 4 and 6 bytes, the first call stores 4 and returns, the second finds 6 missing
// and delivers. A length of 0 is delivered as soon as the header is complete.
void SingleApplication::readIncoming(QLocalSocket* socket)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    if (it->done) {
        // One message per connection; anything after it is ignored.
        socket->readAll();
        return;
    }
    if (!it->haveHeader) {
        it->header += socket->read(SingleApplicationFrame::kHeaderSize - it->header.size());
        if (it->header.size() < SingleApplicationFrame::kHeaderSize)
            return;
        const SingleApplicationFrame::Header header = SingleApplicationFrame::decodeHeader(it->header.constData());
        if (header.magic != SingleApplicationFrame::kMagic || header.version != SingleApplicationFrame::kVersion) {
            dropIncoming(socket, "a malformed header");
            return;
        }
        // Checked before any payload is read, so an announced length can't make the buffer grow
        // past the limit.
        if (header.length > SingleApplicationFrame::kMaxPayload) {
            dropIncoming(socket, "a message above the size limit");
            return;
        }
        it->haveHeader = true;
        it->instanceId = header.instanceId;
        it->length = header.length;
    }
    const qint64 missing = qint64(it->length) - it->payload.size();
    if (missing > 0)
        it->payload += socket->read(missing);
    if (it->payload.size() < qint64(it->length))
        return;

    // Both flags are set before the signal. If a handler runs an event loop, done keeps further
    // bytes from delivering the message again, and handling keeps a disconnect from deleting the
    // socket under the handler.
    it->done = true;
    it->handling = true;
    const quint32 instanceId = it->instanceId;
    const QByteArray message = it->payload;
    it->payload.clear();
    emit receivedMessage(instanceId, message, socket);
    // A handler may have run an event loop: the entry is looked up again.
    it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    // Cleared first, as forgetIncoming would otherwise only set ended again and leave the entry
    // and socket in place.
    it->handling = false;
    if (it->ended) {
        forgetIncoming(socket);
        return;
    }
    // Writes what the handlers left pending, then closes.
    socket->disconnectFromServer();
}

void SingleApplication::dropIncoming(QLocalSocket* socket, const char* reason)
{
    qWarning("SingleApplication: dropped a connection with %s", reason);
    // Forgetting comes before the abort: it cuts the signals, so the abort doesn't also report an
    // incomplete message. The socket is still valid here because deleteLater waits for the event
    // loop.
    forgetIncoming(socket);
    socket->abort();
}

void SingleApplication::forgetIncoming(QLocalSocket* socket)
{
    const auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    if (it->handling) {
        // The handlers still hold the socket: it goes once they return.
        it->ended = true;
        return;
    }
    m_incoming.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

// True means the bytes were handed to the system, not that the primary has handled them; the
// outcome follows as receivedMessage or primaryLost. A failure also queues primaryLost, except on
// an instance that isn't a secondary, which just gets false. A new call drops the earlier
// connection and any answer still due on it. The timeout applies to connecting and to writing
// separately, so 1000 can mean about two seconds.
bool SingleApplication::sendMessage(const QByteArray& message, int timeout)
{
    if (!m_secondary)
        return false;
    if (m_outgoing) {
        m_outgoing->disconnect(this);
        m_outgoing->abort();
        m_outgoing->deleteLater();
    }
    m_answer.clear();
    // Set before the first possible failure, since failSend reports the loss only while an answer
    // is pending.
    m_answerPending = true;
    if (quint64(message.size()) > SingleApplicationFrame::kMaxPayload) {
        qWarning("SingleApplication: a message of %d bytes is above the size limit", message.size());
        failSend();
        return false;
    }

    QLocalSocket* socket = new QLocalSocket(this);
    m_outgoing = socket;
    socket->connectToServer(m_serverPath);
    if (!socket->waitForConnected(timeout)) {
        qWarning("SingleApplication: cannot connect to the primary: %s", qPrintable(socket->errorString()));
        failSend();
        return false;
    }
    // The answer may arrive while the message is written: listen first.
    connect(socket, &QLocalSocket::readyRead, this, &SingleApplication::readAnswer);
    connect(socket, &QLocalSocket::disconnected, this, &SingleApplication::finishAnswer);

    socket->write(SingleApplicationFrame::encodeHeader(quint32(QCoreApplication::applicationPid()),
        quint32(message.size())));
    socket->write(message);
    socket->flush();
    const QDeadlineTimer deadline(timeout);
    while (socket->bytesToWrite() > 0 && socket->state() == QLocalSocket::ConnectedState) {
        // Each round gets only what is left: with a timeout of 1000 and 300 ms gone, it waits at
        // most 700. A negative timeout makes the deadline endless and is passed on as -1.
        const int wait = deadline.isForever() ? -1 : int(qMax<qint64>(deadline.remainingTime(), 0));
        if (!socket->waitForBytesWritten(wait)) {
            // The wait can also return false when nothing was left to write, so only remaining
            // bytes count as a failure.
            if (socket->bytesToWrite() > 0) {
                qWarning("SingleApplication: the message was not written within %d ms", timeout);
                failSend();
                return false;
            }
        }
    }
    if (socket->bytesToWrite() > 0) {
        qWarning("SingleApplication: the primary closed the connection before the message was written");
        failSend();
        return false;
    }
    return true;
}

// Answers carry no header: portions are joined until the primary closes the connection, so "1" and
// then "2" become the single answer "12".
void SingleApplication::readAnswer()
{
    if (!m_outgoing || !m_answerPending)
        return;
    m_answer += m_outgoing->readAll();
    if (quint64(m_answer.size()) > SingleApplicationFrame::kMaxPayload) {
        qWarning("SingleApplication: dropped an answer above the size limit");
        failSend();
    }
}

void SingleApplication::finishAnswer()
{
    if (!m_outgoing || !m_answerPending)
        return;
    // Takes the bytes still buffered at the close. They may push the answer over the limit, in
    // which case failSend has already reported the loss and nothing may follow.
    readAnswer();
    if (!m_answerPending)
        return;
    m_answerPending = false;
    QLocalSocket* socket = m_outgoing;
    // Copied for the queued call, because another sendMessage clears m_answer. An empty answer is
    // reported as a lost primary.
    const QByteArray answer = m_answer;
    // Queued: the caller may still be on its way into the event loop, which
    // is where the handlers end it.
    if (answer.isEmpty())
        QMetaObject::invokeMethod(this, [this] { emit primaryLost(); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            this, [this, answer, socket] { emit receivedMessage(0, answer, socket); }, Qt::QueuedConnection);
}

void SingleApplication::failSend()
{
    // Remembered before the flag is cleared, so a second failure for the same message emits
    // nothing. The aborted socket stays in m_outgoing until the next send or the destructor.
    const bool pending = m_answerPending;
    m_answerPending = false;
    m_answer.clear();
    if (m_outgoing) {
        m_outgoing->disconnect(this);
        m_outgoing->abort();
    }
    // Once per message: the end of the connection may have been reported.
    if (pending)
        QMetaObject::invokeMethod(this, [this] { emit primaryLost(); }, Qt::QueuedConnection);
}
