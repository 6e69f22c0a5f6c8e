// The display profile read from a private X server: set, changed and
// removed on its root window while a monitor watches.

#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <xcb/xcb.h>

#include "MacDisplayProfileMonitor.h"

namespace {

// The X server resets, dropping its properties and refusing connections
// for a moment, whenever its last client goes: one connection stays open
// from the first test to the last.
class ServerKeptUp : public ::testing::Environment {
public:
    // A null display name means the one in DISPLAY, the same server the helpers and the monitor
    // use.
    void SetUp() override { m_connection = xcb_connect(nullptr, nullptr); }
    void TearDown() override { xcb_disconnect(m_connection); }

private:
    xcb_connection_t* m_connection = nullptr;
};
::testing::Environment* const kServerKeptUp = ::testing::AddGlobalTestEnvironment(new ServerKeptUp);

// Writes (or with an empty profile removes) _ICC_PROFILE on the root
// window through a connection of its own, as a colour manager would.
void setRootProfile(const std::string& profile)
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // 12 is the length of the name, which is sent without its terminator. The 0 creates the atom
    // if the server has not seen it yet, so the first call on a fresh server works too. The reply
    // is the caller's to free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_ICC_PROFILE"), nullptr);
    ASSERT_NE(atom, nullptr);
    // Format 8 makes the length a count of bytes, so zero bytes within a profile are stored like
    // any others.
    if (profile.empty())
        xcb_delete_property(c, root, atom->atom);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
            uint32_t(profile.size()), profile.data());
    std::free(atom);
    // A round trip: the change is made before the connection goes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Serialises a profile and closes it, so callers can pass a freshly created handle straight in.
// Gives an empty string for a null handle or a failed save.
std::string saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    std::string bytes;
    // The first call, without a buffer, only reports the size needed; the second fills the buffer.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, &bytes[0], &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

std::string sRgbProfile()
{
    return saved(cmsCreate_sRGBProfile());
}

// Wide-gamut primaries on D65 with a plain 2.2 gamma.
std::string wideProfile()
{
    const cmsCIExyY white = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries = { { 0.7347, 0.2653, 1.0 }, { 0.1152, 0.8264, 1.0 }, { 0.1566, 0.0177, 1.0 } };
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // One curve serves all three channels, so it is freed once, and only after saved() has written
    // and closed the profile.
    cmsToneCurve* curves[3] = { gamma, gamma, gamma };
    std::string bytes = saved(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return bytes;
}

// One callback call. The null flag is kept apart from the bytes, as an empty string alone could
// not tell a null pointer from an empty profile.
struct Report {
    bool null;
    std::string bytes;
};

// Runs the event loop until the reports number count in total, not count more, or the time is up.
// Property changes reach the monitor as events, so merely sleeping would never deliver them.
bool waitFor(const std::vector<Report>& reports, size_t count, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (reports.size() < count && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return reports.size() >= count;
}

} // namespace

TEST(MacDisplayProfileMonitor, FollowsTheRootWindowsProfile)
{
    int argc = 1;
    char name[] = "monitor-test";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    // Clears what the server may still hold before the monitor exists, so the first report has to
    // be a null one.
    setRootProfile(std::string());

    std::vector<Report> reports;
    QWindow window;
    // winId() creates the native window if there is none yet. The data is copied with its length,
    // since a profile may contain zero bytes.
    MacDisplayProfileMonitor monitor(reinterpret_cast<void*>(window.winId()), [&](char* data, int length) {
        reports.push_back({ data == nullptr, data ? std::string(data, size_t(length)) : std::string() });
    });
    EXPECT_TRUE(reports.empty()) << "construction reports nothing";

    // The callback runs within this call, so the report is checked without processing events.
    monitor.onDisplayProfileChanged();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].null);

    // A profile with zero bytes inside it arrives whole.
    std::string profile = "ICC profile";
    // 11 + 1 + 3000 = 3012 bytes; a copy that stopped at the first zero would keep 11. It is no
    // valid ICC profile either, so the bytes must pass through uninterpreted.
    profile += std::string(1, '\0') + std::string(3000, 'x');
    setRootProfile(profile);
    // 2 is the direct report above plus the one for this change.
    ASSERT_TRUE(waitFor(reports, 2));
    EXPECT_FALSE(reports[1].null);
    EXPECT_EQ(reports[1].bytes, profile);
    EXPECT_EQ(MacDisplayProfileMonitor::readScreenProfile(), profile);

    // Removing the property counts as a change as well and is reported with a null pointer.
    setRootProfile(std::string());
    ASSERT_TRUE(waitFor(reports, 3));
    EXPECT_TRUE(reports[2].null);
}

TEST(MacDisplayProfileMonitor, NoServerGivesNoProfile)
{
    // Needs no application object: the static read opens the named display itself and gives an
    // empty string when nothing answers there.
    EXPECT_TRUE(MacDisplayProfileMonitor::readScreenProfile(":9876").empty());
}

TEST(MacDisplayProfileMonitor, ReportsTheProfilesColourSpace)
{
    const std::string sRgb = sRgbProfile();
    const std::string wide = wideProfile();
    // An empty string would make setRootProfile remove the property, and the comparisons below
    // would then test nothing.
    ASSERT_FALSE(sRgb.empty());
    ASSERT_FALSE(wide.empty());

    int argc = 1;
    char name[] = "monitor-test";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    // Set before the monitor is made, so it is the direct call below that reports it, as report 1.
    setRootProfile(sRgb);

    std::vector<Report> reports;
    MacDisplayProfileMonitor monitor(nullptr, [&](char* data, int length) {
        reports.push_back({ data == nullptr, data ? std::string(data, size_t(length)) : std::string() });
    });
    monitor.onDisplayProfileChanged();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].bytes, sRgb);
    EXPECT_EQ(QColorSpace::fromIccProfile(QByteArray::fromStdString(reports[0].bytes)), QColorSpace(QColorSpace::SRgb));

    // Without a watched window the property change is still followed.
    setRootProfile(wide);
    ASSERT_TRUE(waitFor(reports, 2));
    EXPECT_EQ(reports[1].bytes, wide);
    const QColorSpace space = QColorSpace::fromIccProfile(QByteArray::fromStdString(reports[1].bytes));
    EXPECT_TRUE(space.isValid());
    EXPECT_NE(space, QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(space.transferFunction(), QColorSpace::TransferFunction::Gamma);
    // ICC files store the gamma as a fixed-point number, so it comes back close to 2.2 rather than
    // exact.
    EXPECT_NEAR(space.gamma(), 2.2f, 0.01f);

    setRootProfile(std::string());
    ASSERT_TRUE(waitFor(reports, 3));
    EXPECT_TRUE(reports[2].null);
}

TEST(MacDisplayProfileMonitor, OffscreenReportsNoProfile)
{
    // The server does hold a profile here, so a null report can only come from the platform in
    // use.
    setRootProfile(sRgbProfile());
    int argc = 3;
    char name[] = "monitor-test";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = { name, option, platform, nullptr };
    QGuiApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));

    std::vector<Report> reports;
    MacDisplayProfileMonitor monitor(nullptr, [&](char* data, int length) {
        // Here null also requires a length of 0, the whole of what the callback gets without a
        // profile.
        reports.push_back({ data == nullptr && length == 0, std::string() });
    });
    monitor.onDisplayProfileChanged();
    setRootProfile(wideProfile());
    // Success is the timeout: the full 500 ms pass with only the direct report present.
    EXPECT_FALSE(waitFor(reports, 2, 500)) << "the X server's changes are not followed";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].null);
    // Leaves the root window without a profile for whatever runs next on this server.
    setRootProfile(std::string());
}
