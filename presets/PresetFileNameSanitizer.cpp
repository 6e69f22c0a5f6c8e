/*
 * Makes a usable file name by removing characters, with a fixed name when none are left.
 */
#include "PresetFileNameSanitizer.h"

#include "Environment.h"

#include <QRegularExpression>

QString PresetFileNameSanitizer::sanitizeFileName(const QString& name)
{
    static const QRegularExpression forbidden(
        QLatin1Char('[') + QRegularExpression::escape(QStringLiteral("'!*,?|\u00a1\u00bf<>\\/:;^")) + QLatin1Char(']'));
    static const QRegularExpression leadingDot(QStringLiteral("^\\."));

    QString result = name.simplified();
    result.remove(forbidden);
    // Comes after the forbidden characters, which may hide a dot: "?.night" becomes ".night", then
    // "night".
    result.remove(leadingDot);
    if (result.isEmpty())
        return Environment::isLumvane() ? QStringLiteral("lumvane") : QStringLiteral("preset");
    return result;
}
