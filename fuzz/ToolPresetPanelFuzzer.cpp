// The preset reader of one local-adjustment panel, chosen by PANEL_KIND at
// build time: the input file is imported into the real panel through its
// tool-preset row, then the panel fills a stack, whose masks must be finite
// and of a type the engine knows.
#include "FinishingToolsWidget.h"
#include "Environment.h"
#include "FuzzSupport.h"
#include "GraduatedFilterWidget.h"
#include "QVXMParams.h"
#include "ToolPresetWidget.h"

#include <cmath>

#include <QSettings>

namespace {

bool finite(const VXMMask& m)
{
    for (float v : { m.centerX, m.centerY, m.width, m.height, m.radius, m.feather, m.angle, m.transparency })
        if (!std::isfinite(v))
            return false;
    return m.type <= 4;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Widgets);
    // The panels keep their fold-out state and the last imported file, and
    // an imported preset is kept among the user's presets.
    fuzz::allowWrites(QSettings().fileName().toStdString());
    fuzz::allowWrites((Environment::presetsLocation() + QStringLiteral(PANEL_FOLDER "/") + QStringLiteral(PANEL_FILE))
                          .toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PANEL_KIND panel;
    const std::string path = fuzz::writeInput(data, size, PANEL_FILE);
    auto* row = panel.findChild<ToolPresetWidget*>(QStringLiteral("toolPresetWidget"));
    if (!row)
        __builtin_trap();
    const QString file = QString::fromStdString(path);
    row->setDialogs(nullptr, nullptr, [file](QWidget*, const QString&, const QString&, const QString&) { return file; });
    row->importPreset();
    QVXMParams stack(4);
    panel.fillParams(&stack);
    for (int layer = 1; layer < 4; ++layer)
        if (stack.masks[layer].type != 0 && !finite(stack.masks[layer]))
            __builtin_trap();
    fuzz::processEvents();
    fuzz::expectNothingWritten();
    return 0;
}
