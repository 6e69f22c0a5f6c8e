// One local-adjustment tool's preset reader, chosen by TOOL_KIND at build
// time: the tool's manager imports the input file into a small test panel
// with the tool's own fragment readers.
#include "BuiltinToolPresetTable.h"
#include "FuzzSupport.h"
#include "QVXMParams.h"
#include "ToolPresetManager.h"
#include "VXMParamsFill.h"

#include <QObject>
#include <QSettings>

namespace {

// A panel that keeps a whole stack.
class TestPanel : public QObject, public VXMParamsFill {
    Q_OBJECT
public:
    TestPanel()
        : stack(4)
    {
    }
    void fillParams(QVXMParams* params) override { params->CopyParams(&stack); }
    void readParams(const QVXMParams* params) override { stack.CopyParams(params); }
    QVXMParams stack;
signals:
    void changed(bool moving);
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Gui);
    // Reading a selective-colour fragment stores its index as the panel's
    // selected colour range.
    fuzz::allowWrites(QSettings().fileName().toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ToolPresetFormat& format = toolPresetFormat(Tool::TOOL_KIND);
    const std::string path = fuzz::writeInput(data, size, ("preset." + format.extension).toStdString());
    {
        TestPanel panel;
        ToolPresetManager manager(format.serialize, format.deserialize, format.directory, format.extension, panel,
            nullptr);
        manager.importPreset(QString::fromStdString(path));
    }
    fuzz::processEvents();
    fuzz::expectNothingWritten();
    return 0;
}

#include "ToolPresetFuzzer.moc"
