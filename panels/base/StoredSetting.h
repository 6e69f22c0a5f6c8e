#pragma once
// Settings written from toggles that also fire while a window restores its
// state. A write makes QSettings sync its file (read, merge, write and
// flush to disk) when the object goes; an unchanged value is not written.
// GUI thread.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace storedsetting {

// Stores value under key of the default settings unless that is what is
// stored already. Values of type bool, int or QString.
template <typename T>
void store(QSettings& settings, const QString& key, const T& value)
{
    static_assert(std::is_same<T, bool>::value || std::is_same<T, int>::value || std::is_same<T, QString>::value,
        "bool, int or QString");
    const QVariant stored = settings.value(key);
    if (stored.isValid() && stored.toString() == QVariant(value).toString())
        return;
    settings.setValue(key, value);
}

template <typename T>
void store(const QString& key, const T& value)
{
    QSettings settings;
    store(settings, key, value);
}

} // namespace storedsetting
