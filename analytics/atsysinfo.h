#pragma once
// A description of the machine for analytics documents: processors, memory,
// operating system, locale and displays, read by GetSysInfo().

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ATSysInfo {
public:
    // Display sizes in pixels: (width, height).
    using DisplayGeometry = std::pair<uint32_t, uint32_t>;

    // Reads every member again, the time stamp first. The displays are the
    // screens of the running QGuiApplication, none without one; call it on
    // that application's thread.
    void GetSysInfo();

    int GetCpuCount() const { return m_cpuCount; }
    std::string GetCpuName() const { return m_cpuName; }
    std::string GetCpuVendor() const { return m_cpuVendor; }
    int GetCpuBits() const { return m_cpuBits; }
    // In whole MiB.
    uint64_t GetRamTotal() const { return m_ramTotal; }
    std::string GetOsName() const { return m_osName; }
    std::string GetOsVersion() const { return m_osVersion; }
    int GetOsBits() const { return m_osBits; }
    // The names in the locale's own language, UTF-8.
    std::string GetLocaleCountry() const { return m_localeCountry; }
    std::string GetLocaleLanguage() const { return m_localeLanguage; }
    const std::vector<DisplayGeometry>& GetDisplayGeometries() const { return m_displayGeometries; }
    // Nanoseconds since 1970-01-01 UTC, in whole microseconds.
    uint64_t GetTimeStamp() const { return m_timeStamp; }

private:
    int m_cpuCount = 0;
    std::string m_cpuName;
    std::string m_cpuVendor;
    int m_cpuBits = 0;
    uint64_t m_ramTotal = 0;
    std::string m_osName;
    std::string m_osVersion;
    int m_osBits = 64;
    std::string m_localeCountry;
    std::string m_localeLanguage;
    std::vector<DisplayGeometry> m_displayGeometries;
    uint64_t m_timeStamp = 0;
};
