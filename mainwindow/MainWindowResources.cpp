/*
 * Registers four compiled-in Qt resource collections on the first call; a static flag makes every
 * later call return at once.
 */
#include "MainWindowResources.h"

#include <QtGlobal>

#include "BuiltInResources.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
void initMainWindowResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qInitResources_resources();
    Q_INIT_RESOURCE(mainwindow);
    Q_INIT_RESOURCE(mainwindow_artwork);
    Q_INIT_RESOURCE(home_screen_artwork);
}
