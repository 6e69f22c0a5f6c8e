#include "LookPictureRows.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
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
        const QString name = QLatin1String(names[i]);
        const QString normal = path(QLatin1String(kind), name, false, doubleSize);
        // Several panels show the same pictures: each file is read once.
        static QHash<QString, QIcon> icons;
        auto known = icons.find(normal);
        if (known == icons.end()) {
            QIcon icon;
            icon.addFile(path(QLatin1String(kind), name, true, doubleSize), QSize(), QIcon::Active, QIcon::Off);
            icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
            known = icons.insert(normal, icon);
        }
        item->setData(known.value(), Qt::UserRole);
    }
}

} // namespace LookPictureRows
