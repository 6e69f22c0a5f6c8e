/*
 * Gives rows of a combo box their picture icons, from resource files that a worker thread may have
 * decoded beforehand. prefetch() lists the paths and hands them to one process-wide Prefetch,
 * whose thread fills a hash of images. set() takes those images out on the GUI thread, turns them
 * into icons and keeps the icons in a cache; a picture missing from the hash is loaded from its
 * file. The thread is joined before the hash is read, which is what keeps the two threads apart.
 */
#include "LookPictureRows.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QStandardItemModel>

#include <mutex>
#include <thread>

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
    // The comma operator registers the resources on the first call, before any path is handed out.
    static const bool registered = (initLookPictures(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/Style/Images/VxM_UIDropdown_Images_") + kind + QLatin1Char('_') + name
        + (active ? QStringLiteral("__Active") : QString()) + (doubleSize ? QStringLiteral("@2x") : QString())
        + QStringLiteral(".png");
}

namespace {

bool doubleSizeNow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() >= 2.0;
}

// The pictures read ahead, by path; joined before it is used or at exit.
class Prefetch {
public:
    // Destroying a std::thread that is still joinable ends the process, so exit waits for the
    // worker.
    ~Prefetch() { join(); }

    void start(QStringList paths)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
        // The thread owns its list of paths. It works on QImage because QPixmap belongs to the GUI
        // thread.
        m_worker = std::thread([this, paths = std::move(paths)] {
            for (const QString& p : paths) {
                QImageReader reader(p);
                QImage image = reader.read();
                // A failed read is not stored, so take() later returns a null image and
                // addPicture() goes to the file.
                if (!image.isNull())
                    m_images.insert(p, image);
            }
        });
    }

    // The picture read ahead for path, or a null one.
    QImage take(const QString& path)
    {
        // Waits for the whole list, not just this picture. The image is removed as it is returned,
        // so a second call for the same path gets a null one.
        join();
        return m_images.take(path);
    }

private:
    void join()
    {
        // The worker never takes this mutex, so holding it while joining cannot deadlock. After
        // the first join joinable() is false and later calls return at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_worker.joinable())
            m_worker.join();
    }

    std::mutex m_mutex;
    bool m_started = false;
    std::thread m_worker;
    QHash<QString, QImage> m_images; // the worker's until joined
};

Prefetch& prefetched()
{
    static Prefetch p;
    return p;
}

// As QIcon::addFile adds a single picture: at the pixel ratio 1.
void addPicture(QIcon& icon, const QString& path, QIcon::Mode mode)
{
    QImage image = prefetched().take(path);
    if (image.isNull()) {
        icon.addFile(path, QSize(), mode, QIcon::Off);
        return;
    }
    // An image read from a "@2x" file arrives with the ratio 2, which would halve its logical
    // size.
    image.setDevicePixelRatio(1.0);
    icon.addPixmap(QPixmap::fromImage(image), mode, QIcon::Off);
}

} // namespace

void prefetch()
{
    // set() asks again. If the ratio has crossed 2 in between, its paths differ from these and the
    // files are read directly.
    const bool doubleSize = doubleSizeNow();
    QStringList paths;
    const auto add = [&](const char* kind, const char* const* names, int count) {
        for (int i = 0; i < count; ++i)
            for (const bool active : { true, false })
                paths << path(QLatin1String(kind), QLatin1String(names[i]), active, doubleSize);
    };
    add("SKYENHANCE", kSky, 6);
    add("GREENFOLIAGE", kGreen, 5);
    add("BROWNFOLIAGE", kBrown, 5);
    prefetched().start(paths);
}

void set(QComboBox* combo, const char* kind, const char* const* names, int count, int firstRow)
{
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    if (!model)
        return;
    const bool doubleSize = doubleSizeNow();
    for (int i = 0; i < count; ++i) {
        QStandardItem* item = model->item(firstRow + i);
        if (!item)
            return;
        const QString name = QLatin1String(names[i]);
        const QString normal = path(QLatin1String(kind), name, false, doubleSize);
        // Several panels show the same pictures: each file is read once.
        static QHash<QString, QIcon> icons;
        // The key holds kind, name and density, so a "@2x" icon never stands in for a normal one.
        auto known = icons.find(normal);
        if (known == icons.end()) {
            QIcon icon;
            addPicture(icon, path(QLatin1String(kind), name, true, doubleSize), QIcon::Active);
            addPicture(icon, normal, QIcon::Normal);
            known = icons.insert(normal, icon);
        }
        item->setData(known.value(), Qt::UserRole);
    }
}

} // namespace LookPictureRows
