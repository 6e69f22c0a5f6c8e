#pragma once
// Small helpers of the preset tests: documents written through a callback,
// readers standing on an element, captured log lines and isolated settings.

#include "IVXMAIEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdlib>
#include <functional>
#include <memory>

namespace PresetTest {

// Settings of their own for the test process (under the private XDG
// folders of TestHome).
void useTestSettings();

// <root> ... </root>, the content written by fill.
QByteArray document(const QString& root, const std::function<void(QXmlStreamWriter&)>& fill);

// A reader standing on the start of the document's first element.
std::unique_ptr<QXmlStreamReader> readerOnRoot(const QByteArray& xml);

// The names of the children of the first element of the document, or of
// its first child element named `inside` when given.
QStringList childNames(const QByteArray& xml, const QString& inside = QString());

// The text of the first element of that name, null when there is none.
QString elementText(const QByteArray& xml, const QString& name);

// Lines of the "presets.*" log categories, debug lines included, while an
// object lives.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    QStringList lines() const;
};

// The product id for the rest of the process: "Lumvane Photo" for the
// product build, any other for an engine-brand edition.
void useProduct(const char* productId);
constexpr const char* kProductBuild = "Lumvane Photo";
constexpr const char* kEngineBrand = "Vexmoor Summit v3";

// A scene-detection engine is installed while an object lives. The engine
// is only ever tested for presence here; calling it is an error.
class SceneEngineInstalled {
public:
    SceneEngineInstalled();
    ~SceneEngineInstalled();

private:
    class Engine : public IVXMAIEngine {
    public:
        VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
        {
            return fail();
        }
        VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
        {
            return fail();
        }
        bool accepts(const VXMAIDetection*) override { return false; }
        void reserved3() override { }
        void reserved4() override { }
        VXMAIModelInfo modelInfo(int) override { return {}; }
        void reserved6() override { }
        void reserved7() override { }
        void release() override { }

    private:
        static VXMAIDetection fail()
        {
            std::abort();
        }
    };
    Engine m_engine;
    IVXMAIEngine* m_previous;
};

QStringList readLines(const QString& path);

} // namespace PresetTest
