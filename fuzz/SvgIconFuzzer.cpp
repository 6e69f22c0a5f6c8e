// Preset icons stored as SVG documents in preset files, drawn in both
// states as the preset browser draws them.
#include "FuzzSupport.h"
#include "PresetSvgIconGenerator.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Gui);
    // Qt's font database starts on the first drawing and keeps what
    // fontconfig gives it; starting it here keeps that out of the inputs.
    PresetSvgIconGenerator(QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>A</text></svg>"), QSize())
        .icon();
    fuzz::rememberFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    PresetSvgIconGenerator generator(document, QSize());
    generator.setHighlightColor(QStringLiteral("#46D2F2"));
    const QIcon icon = generator.icon();
    if (!icon.isNull()) {
        icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off);
        icon.pixmap(QSize(64, 64), QIcon::Normal, QIcon::On);
    }
    fuzz::processEvents();
    fuzz::expectNothingWritten();
    return 0;
}
