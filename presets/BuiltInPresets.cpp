/*
 * Lists the resource paths of the built-in preset files; both lists register the resources first,
 * so a caller can open the returned paths straight away.
 */
#include "BuiltInPresets.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initPresetResources()
{
    Q_INIT_RESOURCE(presets);
}

namespace BuiltInPresets {

void registerResources()
{
    // The function-local static is initialised once, even with concurrent callers, so files()
    // calling sceneFiles() does not register twice.
    static const bool done = (initPresetResources(), true);
    Q_UNUSED(done);
}

QStringList files()
{
    registerResources();
    return sceneFiles()
        + QStringList { QStringLiteral(":/presets/basis.lumvane"), QStringLiteral(":/presets/landscape.lumvane"),
                        QStringLiteral(":/presets/lifestyle.lumvane"), QStringLiteral(":/presets/portrait.lumvane"),
                        QStringLiteral(":/presets/cats.lumvane") };
}

QStringList sceneFiles()
{
    registerResources();
    return { QStringLiteral(":/presets/core.lumvane"), QStringLiteral(":/presets/subtle.lumvane"),
             QStringLiteral(":/presets/finish.lumvane") };
}

} // namespace BuiltInPresets
