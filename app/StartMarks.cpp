/*
 * Filters the events of the whole application and writes one line to a descriptor for each of two
 * first paints. The filter object is a child of the application, and two flags make each mark a
 * single write. The events themselves pass on unchanged.
 */
#include "StartMarks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstring>
#include <unistd.h>

#include "ImageItem.h"
#include "SingleImageArea.h"
#include "VxmImage.h"

void StartMarks::installFromEnvironment()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("LUMVANE_START_MARK_FD", &ok);
    if (!ok || fd < 0 || !QCoreApplication::instance())
        return;
    auto* marks = new StartMarks(fd);
    marks->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(marks);
}

StartMarks::StartMarks(int fd)
    : m_fd(fd)
{
}

void StartMarks::mark(const char* line)
{
    const ssize_t written = ::write(m_fd, line, std::strlen(line));
    (void)written;
}

bool StartMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || (m_window && m_corrected))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (!m_window && widget->isWindow() && widget->inherits("MainWindow")) {
        m_window = true;
        mark("window\n");
    }
    // The image area paints through its viewport, so the area is looked up as the parent of the
    // painted widget, and the viewport test rules out its other children.
    auto* area = qobject_cast<SingleImageArea*>(watched->parent());
    if (!m_corrected && area && area->viewport() == watched && !area->editedItem()->getImage().isNull()
        && area->vxmImage() && area->vxmImage()->loadStatus() == VxmImage::READY) {
        m_corrected = true;
        mark("corrected\n");
    }
    return false;
}
