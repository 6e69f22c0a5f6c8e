#pragma once
// What the tests that start LumvaneLR as a separate process share: the
// program's own user folders, helper programs (xdotool, ImageMagick) and
// the wait for the program's window.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

// A file that a later start, in a folder of its own, hands to the running
// instance: the argument as typed, the file it names from the later start's
// folder and the file of that name from the running instance's folder,
// which must stay as it was.
struct HandedFile {
    const char* name;
    QString argument;
    QString reached;
    QString decoy;
};

// The running instance's working folder under root, and the later starts'.
QString runningFolder(const QString& root);
QString callingFolder(const QString& root);

// The folders under root and every case's file and decoy, each written by
// write: a bare name, ./name, ../other/name, an absolute name through a
// link and "..", a name that is not ASCII, a name holding "::" (the decoy:
// its tail in the running folder) and an absolute name of a link to a BMP
// in another folder (reached: the JPEG beside the link; decoy: the one
// beside the BMP, made by neither). Empty when a folder, link or file could
// not be made.
std::vector<HandedFile> handedFiles(const QString& root, const std::function<bool(const QString&)>& write);

} // namespace ProgramTest
