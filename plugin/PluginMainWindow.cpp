/*
 * Ends the modal editor run and decides what the host gets. Apply copies the current image's
 * parameters and the scene-group name into the host's records and leaves the event loop with 0;
 * Cancel and a window close write nothing there and leave with 1. Geometry and state are read at
 * construction and stored by a close alone.
 */
#include "PluginMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSettings>

#include "HostText.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "VxmImage.h"

namespace {

const char kGeometryKey[] = "VXMPluginMainWindow/Geometry";
const char kStateKey[] = "VXMPluginMainWindow/WindowState";

} // namespace

PluginMainWindow::PluginMainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options,
    QWidget* parent, char* buffer)
    : MainWindow(platform, params, options, parent)
    , m_params(params)
    , m_buffer(buffer)
{
    connect(this, &MainWindow::applyActivated, this, &PluginMainWindow::slotApplyActivated);
    // The custom Save button acts as Apply, whichever of its signals it sends.
    connect(this, &MainWindow::customSaveActivated, this, &PluginMainWindow::slotApplyActivated);
    connect(this, &MainWindow::cancelActivated, this, &PluginMainWindow::slotCancelActivated);
    QSettings settings;
    restoreGeometry(settings.value(QLatin1String(kGeometryKey)).toByteArray());
    restoreState(settings.value(QLatin1String(kStateKey)).toByteArray(), 0);
}

void PluginMainWindow::slotApplyActivated()
{
    const SharedVxmImage image = fileManager()->currentImage();
    const QSharedPointer<Preset> preset = image ? image->preset() : QSharedPointer<Preset>();
    if (preset && preset->paramsStack() && m_params) {
        m_params->CopyParams(preset->paramsStack());
        // Clearing must follow CopyParams, which could bring the mask types back. The count check
        // keeps index 2 within the host's array: a two-layer stack is left alone.
        if (!m_params->gradFiltersEnabled() && m_params->count() > 2) {
            m_params->masks[1].type = 0;
            m_params->masks[2].type = 0;
        }
        hosttext::write(m_buffer, getCategoryGroupNameIfDetectedState());
        // Exit code 0 also follows an Apply without a usable preset, so this flag alone tells that
        // the records were written.
        m_handedBack = true;
    }
    QCoreApplication::exit(0);
}

void PluginMainWindow::slotCancelActivated()
{
    QCoreApplication::exit(1);
}

void PluginMainWindow::closeEvent(QCloseEvent* event)
{
    QSettings settings;
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kStateKey), saveState(0));
    event->ignore();
    QCoreApplication::exit(1);
}
