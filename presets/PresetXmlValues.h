#pragma once
// Text forms of the parameter values in preset XML, shared by the
// correction and tool-preset elements. Readers never fail: text that does
// not parse gives the encoding's fallback.

#include <QLoggingCategory>
#include <QString>

#include "VXMParams.h"

class QXmlStreamReader;
class QXmlStreamWriter;

// Element-level notes (unknown elements, values dropped); debug lines are
// off unless enabled.
Q_DECLARE_LOGGING_CATEGORY(lcPresetXml)
// Preset files, folders and the catalogue: reader errors, files refused,
// groups saved and skipped.
Q_DECLARE_LOGGING_CATEGORY(lcPresetFile)

namespace PresetXml {

// "true" / "false"; true only for "true" in any letter case.
QString boolText(bool value);
bool toBool(const QString& text);

// Decimal; 0 for text that is not an integer.
QString intText(int32_t value);
int32_t toInt(const QString& text);
QString uintText(uint32_t value);
uint32_t toUInt(const QString& text);

// Six significant digits, trailing zeros dropped; 0 for text that is not
// a number.
QString floatText(float value);
float toFloat(const QString& text);

// A fraction stored in whole hundredths. Written to the nearest hundredth
// so that reading and writing again keeps the value.
QString hundredthsText(float value);
float fromHundredths(const QString& text);

// An enumeration index stored one-based; -1 for text that is not an
// integer.
QString enumText(int32_t value);
int32_t toEnum(const QString& text);

// 32 lower-case hexadecimal digits; the zero GUID unless 16 bytes are read.
QString guidText(const VXM_GUID& guid);
VXM_GUID toGuid(const QString& text);

// The text of the element the reader stands on; a child element is an
// error. Leaves the reader after the element's end.
QString readText(QXmlStreamReader& reader);
void writeText(QXmlStreamWriter& writer, const QString& name, const QString& text);

} // namespace PresetXml
