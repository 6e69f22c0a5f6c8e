/*
 * Follows the ICC profile an X server publishes on its root window and hands the bytes to a
 * callback. The constructor looks up the QWindow behind the native handle and builds a Watch with
 * an X connection of its own. Property events, a window's move to another screen and a new primary
 * screen all lead to onDisplayProfileChanged, which reads the profile afresh. Construction itself
 * reports nothing. readScreenProfile makes a single read over a temporary connection and needs no
 * monitor.
 */
#include "MacDisplayProfileMonitor.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

namespace {

// Screen 0 keeps its profile in _ICC_PROFILE, screen n > 0 in _ICC_PROFILE_<n>.
xcb_atom_t profileAtom(xcb_connection_t* connection, int screenNumber)
{
    std::string name = "_ICC_PROFILE";
    if (screenNumber > 0)
        name += "_" + std::to_string(screenNumber);
    // The 0 asks the server to create the atom if it is missing, so a profile set for the first
    // time later on can still be recognised.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
        if (i == screenNumber)
            return it.data->root;
    return XCB_WINDOW_NONE;
}

std::string readProfile(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom)
{
    if (root == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE)
        return {};
    // The length is counted in 32-bit units; profiles stay far below this.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64u * 1024u * 1024u / 4u), nullptr);
    std::string profile;
    // Profile data is stored as bytes. A property that does not exist comes back with format 0
    // and, like one with wider items, gives an empty string.
    if (reply && reply->format == 8) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            profile.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
    }
    std::free(reply);
    return profile;
}

} // namespace

// The monitor's own X connection: property changes of the root window
// arrive on its socket.
class MacDisplayProfileMonitor::Watch : public QObject {
public:
    Watch(MacDisplayProfileMonitor* monitor, QWindow* window)
        : m_monitor(monitor)
    {
        // Only the X11 platform shows on the X server that DISPLAY names;
        // offscreen or on Wayland there is no profile to follow.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_connection = xcb_connect(nullptr, &m_screen);
        // xcb_connect returns an object even on failure, and that too must be released. From here
        // on a null m_connection means there is no profile.
        if (m_connection && xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
        if (m_connection) {
            m_root = rootOf(m_connection, m_screen);
            m_atom = profileAtom(m_connection, m_screen);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Event masks are kept per client, so this selection leaves the one on Qt's own
            // connection alone.
            xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
            // The request has no reply to wait for and could otherwise sit in xcb's buffer, with
            // no events arriving.
            xcb_flush(m_connection);
            m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &Watch::readEvents);
        }
        // Without a window, moves between screens go unnoticed. Passing this as context ends the
        // connection together with the Watch.
        if (window)
            connect(window, &QWindow::screenChanged, this, [this] { m_monitor->onDisplayProfileChanged(); });
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { m_monitor->onDisplayProfileChanged(); });
    }

    ~Watch() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    std::string profile() const { return m_connection ? readProfile(m_connection, m_root, m_atom) : std::string(); }

private:
    void readEvents()
    {
        bool changed = false;
        // One wake-up of the socket may stand for several events, so the queue is drained. Each
        // event is allocated by xcb and freed here.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events sent by another client; masking it turns 156 back into 28,
            // the property notification.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                changed = changed || (notify->window == m_root && notify->atom == m_atom);
            }
            std::free(event);
        }
        // A broken connection would keep the socket readable and wake the notifier without end.
        if (xcb_connection_has_error(m_connection)) {
            m_notifier->setEnabled(false);
            return;
        }
        // Called once after the loop, however many matching events came in.
        if (changed)
            m_monitor->onDisplayProfileChanged();
    }

    MacDisplayProfileMonitor* m_monitor;
    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    // Filled by xcb_connect from the display name: ":0.1" gives 1, and so the property
    // _ICC_PROFILE_1.
    int m_screen = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

MacDisplayProfileMonitor::MacDisplayProfileMonitor(void* nativeWindow, Callback callback)
    : m_callback(std::move(callback))
{
    QWindow* window = nullptr;
    if (nativeWindow) {
        for (QWindow* w : QGuiApplication::allWindows())
            if (reinterpret_cast<void*>(w->winId()) == nativeWindow)
                window = w;
    }
    m_watch = std::make_unique<Watch>(this, window);
}

// Defined here, where Watch is a complete type, as destroying it requires.
MacDisplayProfileMonitor::~MacDisplayProfileMonitor() = default;

void MacDisplayProfileMonitor::onDisplayProfileChanged()
{
    // The callback gets a pointer into this local string, so the bytes are valid only until it
    // returns. No profile is reported as null with length 0.
    std::string profile = m_watch->profile();
    if (!m_callback)
        return;
    if (profile.empty())
        m_callback(nullptr, 0);
    else
        m_callback(&profile[0], int(profile.size()));
}

std::string MacDisplayProfileMonitor::readScreenProfile(const char* display)
{
    int screen = 0;
    // A null display means the one named by DISPLAY. The connection is released below even if it
    // failed, and the result is then empty.
    xcb_connection_t* connection = xcb_connect(display, &screen);
    std::string profile;
    if (!xcb_connection_has_error(connection))
        profile = readProfile(connection, rootOf(connection, screen), profileAtom(connection, screen));
    xcb_disconnect(connection);
    return profile;
}
