/*
 * Converts parameter values to and from the text held in preset XML, and wraps the reader and
 * writer calls for a single text element. Each format is a pair of functions whose two sides must
 * change together, or saved files read back differently. Parse failures surface only as Qt's zero
 * result, which the callers here turn into each format's fallback.
 */
#include "PresetXmlValues.h"

#include "ParamHelpers.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

// Debug lines only when enabled ("presets.xml.debug=true"): files with
// unknown elements are read often by the folder synchroniser.
Q_LOGGING_CATEGORY(lcPresetXml, "presets.xml", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPresetFile, "presets.file")

namespace PresetXml {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool toBool(const QString& text)
{
    return text.toLower() == QLatin1String("true");
}

QString intText(int32_t value)
{
    return QString::number(value);
}

int32_t toInt(const QString& text)
{
    return text.toInt(nullptr, 10);
}

QString uintText(uint32_t value)
{
    return QString::number(value);
}

uint32_t toUInt(const QString& text)
{
    return text.toUInt(nullptr, 10);
}

QString floatText(float value)
{
    return QString::number(double(value), 'g', 6);
}

float toFloat(const QString& text)
{
    return text.toFloat();
}

QString hundredthsText(float value)
{
    // A value of 0.4567 gives about 45.67 here and is written as 46.
    const float product = value * 100.0f;
    int32_t whole = 0;
    // Infinity and NaN skip this block and are written as 0.
    if (std::isfinite(product)) {
        const double rounded = std::round(double(product));
        // Clamped before the cast, because converting a double outside the int32_t range is
        // undefined behaviour.
        if (rounded >= double(std::numeric_limits<int32_t>::max()))
            whole = std::numeric_limits<int32_t>::max();
        else if (rounded <= double(std::numeric_limits<int32_t>::min()))
            whole = std::numeric_limits<int32_t>::min();
        else
            whole = int32_t(rounded);
    }
    return intText(whole);
}

float fromHundredths(const QString& text)
{
    return text.toFloat() / 100.0f;
}

QString enumText(int32_t value)
{
    // Widened to 64 bits so that adding 1 to the largest int32_t does not overflow.
    return intText(int32_t(int64_t(value) + 1));
}

int32_t toEnum(const QString& text)
{
    return toInt(text) - 1;
}

QString guidText(const VXM_GUID& guid)
{
    return QString::fromStdString(stringFromGuid(guid));
}

VXM_GUID toGuid(const QString& text)
{
    return guidFromString(text.toStdString());
}

QString readText(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

void writeText(QXmlStreamWriter& writer, const QString& name, const QString& text)
{
    writer.writeTextElement(name, text);
}

} // namespace PresetXml
