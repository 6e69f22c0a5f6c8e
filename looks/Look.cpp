#include "Look.h"

#include "Environment.h"

namespace {

const int kRegisteredType = qRegisterMetaType<Look*>("Look*");

} // namespace

QString LookNames::lookup(const QMap<QString, QString>& names, const QString& language)
{
    const QString code = language.isNull() ? Environment::languageIsoCode() : language;
    for (const QString& key : { code, QStringLiteral("user"), QStringLiteral("en") }) {
        auto it = names.constFind(key);
        if (it != names.constEnd())
            return it.value();
    }
    return names.isEmpty() ? QString() : names.first();
}

QString Look::name(const QString& language) const
{
    return LookNames::lookup(m_names, language);
}
