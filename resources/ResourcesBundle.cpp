/*
 * Both functions return the constant 1 and keep no state.
 */
#include "ResourcesBundle.h"

int qInitResources_resources()
{
    return 1;
}

int qCleanupResources_resources()
{
    return 1;
}
