#include "RetouchPictures.h"

#include <QtGlobal>

// Registers the resource on the first call; concurrent first callers wait for the static
// initialiser.
void initRetouchPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(retouchpictures);
        return true;
    }();
    Q_UNUSED(done);
}
