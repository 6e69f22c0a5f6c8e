// Preset files (.lumvane) as the presets folder reads them, icons
// included; everything read is written out again (into memory) as the
// folder synchroniser would save it.
#include "Environment.h"
#include "FuzzSupport.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"

#include "IVXMAIEngine.h"

#include <QBuffer>
#include <QSettings>
#include <QXmlStreamWriter>

#include <cstdlib>

namespace {

// Installed for some inputs, so that scene groups are read as well; the
// reader only asks whether an engine is there.
class SceneEngine : public IVXMAIEngine {
public:
    VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
    {
        std::abort();
    }
    VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
    {
        std::abort();
    }
    bool accepts(const VXMAIDetection*) override { std::abort(); }
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int) override { std::abort(); }
    void reserved6() override { }
    void reserved7() override { }
    void release() override { }
};

SceneEngine g_sceneEngine;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    Environment::setProductId("Lumvane Photo");
    // Reading a preset's "iSelectiveColorIndex" stores it as the panel's
    // selected colour range.
    fuzz::allowWrites(QSettings().fileName().toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "presets.lumvane");
    // The last byte picks built-in or user reading and whether a scene
    // engine is installed; the document is read as it is.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    const bool builtIn = choice & 1;
    Environment::setAiEngine(choice & 2 ? &g_sceneEngine : nullptr);
    const PresetFile file = PresetFile::fromFile(QString::fromStdString(path), builtIn, true);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&out);
    for (PresetGroup* group : file.groups()) {
        group->toXml(writer, true);
        for (const QSharedPointer<Preset>& preset : group->presets())
            preset->descriptionHTML();
    }
    for (const QSharedPointer<Preset>& preset : file.ungroupedPresets()) {
        preset->toXml(writer, false);
        preset->descriptionHTML();
    }
    qDeleteAll(file.groups());
    fuzz::expectNothingWritten();
    return 0;
}
