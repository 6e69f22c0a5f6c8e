// A small program on the single-instance kit for the tests, started as
// several real processes.
//
//   singleapplication_probe [--answer RULE] [--store DIR] [--busy-ms N]
//                           [--timeout MS] [--message-file FILE] [ARG...]
//
// It prints "primary" or "secondary" first. As primary it prints
// "received N" for the N-th message, stores it as DIR/N.msg and answers by
// RULE: a decimal number; "count" (N); "none" (writes nothing); "hang"
// (never returns from the handler); "after-close" (runs an event loop until
// the secondary has closed its end, then answers 1 through
// programmessages::writeAnswer and prints "answered 1" or "answered 0"; once
// the handler has returned and the deferred deletes have run, "socket gone"
// or "socket kept", then "checked"). With --busy-ms it prints "busy" and
// blocks its GUI thread that long as soon as its event loop runs. As
// secondary it sends the bytes of FILE, or its arguments joined with "::",
// with the time-out (default 100 ms), prints "sent 1" or "sent 0" and exits
// with the number it gets back, or prints "lost" and exits with
// kLostExitCode when the primary is gone.

#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QEventLoop>
#include <QLocalSocket>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "ProgramMessages.h"
#include "SingleApplication.h"

namespace {

const int kLostExitCode = 99;

void say(const QByteArray& line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

struct Options {
    QString answer = QStringLiteral("0");
    QString store;
    int busyMs = 0;
    int timeout = 100;
    QString messageFile;
    QStringList arguments;
};

Options readOptions(const QStringList& args)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--answer") && hasValue)
            options.answer = args[++i];
        else if (a == QLatin1String("--store") && hasValue)
            options.store = args[++i];
        else if (a == QLatin1String("--busy-ms") && hasValue)
            options.busyMs = args[++i].toInt();
        else if (a == QLatin1String("--timeout") && hasValue)
            options.timeout = args[++i].toInt();
        else if (a == QLatin1String("--message-file") && hasValue)
            options.messageFile = args[++i];
        else
            options.arguments << a;
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("LumvaneTest"));
    QCoreApplication::setApplicationName(QStringLiteral("singleapplication-probe"));
    SingleApplication app(argc, argv, 1000);
    const Options options = readOptions(QCoreApplication::arguments());

    if (!app.isSecondary()) {
        say("primary");
        int received = 0;
        QObject::connect(&app, &SingleApplication::receivedMessage,
            [&](quint32, const QByteArray& message, QLocalSocket* socket) {
                ++received;
                if (!options.store.isEmpty()) {
                    QFile file(options.store + QStringLiteral("/%1.msg").arg(received));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(message);
                }
                say("received " + QByteArray::number(received));
                if (options.answer == QLatin1String("hang")) {
                    for (;;)
                        QThread::sleep(1);
                }
                if (options.answer == QLatin1String("after-close")) {
                    QEventLoop loop;
                    QObject::connect(socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
                    if (socket->state() == QLocalSocket::ConnectedState)
                        loop.exec();
                    say(programmessages::writeAnswer(socket, "1") ? "answered 1" : "answered 0");
                    const QPointer<QLocalSocket> watched(socket);
                    QTimer::singleShot(0, [watched] {
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        say(watched ? "socket kept" : "socket gone");
                        say("checked");
                    });
                    return;
                }
                QByteArray answer;
                if (options.answer == QLatin1String("count"))
                    answer = QByteArray::number(received);
                else if (options.answer != QLatin1String("none"))
                    answer = options.answer.toUtf8();
                if (!answer.isEmpty()) {
                    socket->write(answer);
                    socket->flush();
                    socket->waitForBytesWritten(30000);
                }
            });
        if (options.busyMs > 0) {
            QTimer::singleShot(0, [&] {
                say("busy");
                QThread::msleep(options.busyMs);
            });
        }
        return app.exec();
    }

    say("secondary");
    QByteArray message;
    if (!options.messageFile.isEmpty()) {
        QFile file(options.messageFile);
        if (file.open(QIODevice::ReadOnly))
            message = file.readAll();
    } else {
        message = options.arguments.join(QStringLiteral("::")).toUtf8();
    }
    QObject::connect(&app, &SingleApplication::receivedMessage,
        [](quint32, const QByteArray& answer, QLocalSocket*) { QCoreApplication::exit(answer.toInt()); });
    QObject::connect(&app, &SingleApplication::primaryLost, [] {
        say("lost");
        QCoreApplication::exit(kLostExitCode);
    });
    const bool sent = app.sendMessage(message, options.timeout);
    say(sent ? "sent 1" : "sent 0");
    return app.exec();
}
