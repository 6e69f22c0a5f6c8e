// Another session's start for the tests, as a process of its own: it
// removes the folders of the sessions that ended, in the cache folder of
// the organisation and application named by its arguments, and prints that
// folder.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

#include "Environment.h"
#include "ReadCopies.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList names = QCoreApplication::arguments().mid(1);
    if (names.size() != 2)
        return 2;
    QCoreApplication::setOrganizationName(names.at(0));
    QCoreApplication::setApplicationName(names.at(1));
    ReadCopies::removeEndedSessions();
    std::printf("%s\n", QFile::encodeName(Environment::cacheLocation()).constData());
    return 0;
}
