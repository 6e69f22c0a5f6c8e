#pragma once
// What the tests that start LumvaneLR as a separate process share: the
// program's own user folders, helper programs (xdotool, ImageMagick) and
// the wait for the program's window.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ProgramTest {

// The whole file, empty when it cannot be read.
QByteArray readAll(const QString& path);

// Output of a helper program, trimmed; empty when it failed.
QString tool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

// The program's own user folders under home (made here), on the X server.
// made, when given, tells whether every folder was made.
QProcessEnvironment programEnvironment(const QString& home, bool* made = nullptr);

// The first visible window of the process, asked of xdotool every pollMs;
// empty when none came.
QString findWindow(const QProcess& process, int timeoutMs = 90000, int pollMs = 250);

} // namespace ProgramTest
