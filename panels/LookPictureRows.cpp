#include "LookPictureRows.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStandardItemModel>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initLookPictures()
{
    Q_INIT_RESOURCE(lookpictures);
}

namespace LookPictureRows {

const char* const kSky[6] = { "Royal", "Cerulean", "Aquamarine", "NightEnhance", "NightSky", "Sunset" };
const char* const kGreen[5] = { "MaxGreen", "Goldenrod", "Evergreen", "TropicalJungle", "ForestGreen" };
const char* const kBrown[5] = { "Mahogany", "BurntSienna", "Sepia", "Clay", "Autumn" };

QString path(const QString& kind, const QString& name, bool active, bool doubleSize)
{
    static const bool registered = (initLookPictures(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/Style/Images/VxM_UIDropdown_Images_") + kind + QLatin1Char('_') + name
        + (active ? QStringLiteral("__Active") : QString()) + (doubleSize ? QStringLiteral("@2x") : QString())
        + QStringLiteral(".png");
}

void set(QComboBox* combo, const char* kind, const char* const* names, int count, int firstRow)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    if (!model)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool doubleSize = screen && screen->devicePixelRatio() >= 2.0;
    for (int i = 0; i < count; ++i) {
        QStandardItem* item = model->item(firstRow + i);
        if (!item)
            return;
        QIcon icon;
        const QString name = QLatin1String(names[i]);
        icon.addFile(path(QLatin1String(kind), name, true, doubleSize), QSize(), QIcon::Active, QIcon::Off);
        icon.addFile(path(QLatin1String(kind), name, false, doubleSize), QSize(), QIcon::Normal, QIcon::Off);
        item->setData(icon, Qt::UserRole);
    }
}

} // namespace LookPictureRows
