/*
 * Registers through a function-local static, so later calls do nothing.
 */
#include "PickerPictures.h"

#include <QtGlobal>

void initPickerPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pickers);
        return true;
    }();
    Q_UNUSED(done);
}
