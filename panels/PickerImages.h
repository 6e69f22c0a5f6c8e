#pragma once
// Fills a pictured picker from resource base names: ":/Style/Images/" +
// name + ".png" (normal) and name + "__Active.png" (hovered), from the
// "@2x" files on a screen of device pixel ratio 2 or more.

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <utility>
#include <vector>

#include "PickerPictures.h"
#include "VisualComboBox.h"

namespace PickerImages {

inline QString path(const QString& baseName, bool active, bool doubleSize)
{
    return QStringLiteral(":/Style/Images/") + baseName + (active ? QStringLiteral("__Active") : QString())
        + (doubleSize ? QStringLiteral("@2x") : QString()) + QStringLiteral(".png");
}

inline bool useDoubleSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() >= 2.0;
}

// Entries are (caption, base name), in index order.
inline void fill(VisualComboBox* combo, const std::vector<std::pair<QString, QString>>& entries)
{
    initPickerPictures();
    const bool doubleSize = useDoubleSize();
    for (const auto& entry : entries)
        combo->addVisualItem(entry.first, path(entry.second, true, doubleSize), path(entry.second, false, doubleSize));
}

} // namespace PickerImages
