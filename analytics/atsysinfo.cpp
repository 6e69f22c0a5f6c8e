/*
 * Fills the machine description from sysconf, uname, sysinfo, /proc/cpuinfo and Qt. One call of
 * GetSysInfo replaces the members in a single pass; before the first call the getters return the
 * defaults of the class. Texts pass through limited and the display list is capped, which bounds
 * what they add to a document.
 */
#include "atsysinfo.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <fstream>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Texts and display lists keep the sizes of the document's first writers.
const size_t kMaxText = 256;
const size_t kMaxDisplays = 256;

uint64_t nowNanoseconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) * 1000;
}

// At most kMaxText bytes, never cutting a UTF-8 sequence.
std::string limited(std::string text)
{
    if (text.size() <= kMaxText)
        return text;
    size_t end = kMaxText;
    // text[end] is the first byte to be dropped; if it is a continuation byte, the cut lies inside
    // a character. With a two-byte character at 255 and 256, end moves back to 255 and the
    // character goes as a whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// The value of the first "key : value" line of /proc/cpuinfo with that key.
std::string cpuInfoValue(const std::string& key)
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        // Names are padded with tabs before the colon. For a name of blanks only, npos + 1 wraps
        // to 0 and the name becomes empty.
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != key)
            continue;
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

bool is64BitMachine(const std::string& machine)
{
    // x86_64, aarch64 and ppc64le contain "64"; s390x is a 64-bit machine whose name does not.
    return machine.find("64") != std::string::npos || machine == "s390x";
}

} // namespace

void ATSysInfo::GetSysInfo()
{
    m_timeStamp = nowNanoseconds();

    m_cpuCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    m_cpuName = limited(cpuInfoValue("model name"));
    // Arm processors name no vendor.
    m_cpuVendor = limited(cpuInfoValue("vendor_id"));
    if (m_cpuVendor.empty())
        m_cpuVendor = m_cpuName;

    struct utsname names {};
    const bool haveNames = uname(&names) == 0;
    // A failed uname also gives 32.
    m_cpuBits = haveNames && is64BitMachine(names.machine) ? 64 : 32;

    struct sysinfo memory {};
    // totalram counts units of mem_unit bytes; the cast comes first so that the product is
    // computed in 64 bits. 4194304 units of 4096 bytes give 16384.
    m_ramTotal = sysinfo(&memory) == 0
        ? static_cast<uint64_t>(memory.totalram) * memory.mem_unit / (1024 * 1024)
        : 0;

    if (haveNames) {
        m_osName = "Linux";
        m_osVersion = limited(names.release);
    } else {
        m_osName = "Unknown Linux Name";
        m_osVersion = "Unknown Linux Version";
    }
    m_osBits = 64;

    const QLocale locale;
    m_localeCountry = limited(locale.nativeCountryName().toStdString());
    m_localeLanguage = limited(locale.nativeLanguageName().toStdString());

    m_displayGeometries.clear();
    // The cast gives null both without an application and with one that has no GUI; the list then
    // stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (m_displayGeometries.size() == kMaxDisplays)
                break;
            const QSize size = screen->geometry().size();
            // Qt reports the geometry in device-independent pixels: 1280 x 720 at a ratio of 1.5
            // is stored as (1920, 1080).
            const qreal ratio = screen->devicePixelRatio();
            m_displayGeometries.emplace_back(static_cast<uint32_t>(std::lround(size.width() * ratio)),
                static_cast<uint32_t>(std::lround(size.height() * ratio)));
        }
    }
}
