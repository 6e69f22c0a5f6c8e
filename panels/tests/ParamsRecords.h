#pragma once
// Whole-record helpers for the panel tests: random records and the list of
// members in which two records differ.

#include <cstring>
#include <random>

#include <QSet>
#include <QString>

#include "VXMParams.h"
#include "VXMParamsMembers.h"

namespace ParamsRecords {

inline void randomize(bool& v, std::mt19937& g) { v = (g() & 1u) != 0; }
inline void randomize(int32_t& v, std::mt19937& g) { v = int32_t(g()); }
inline void randomize(uint32_t& v, std::mt19937& g) { v = g(); }
inline void randomize(float& v, std::mt19937& g) { v = std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(g); }
inline void randomize(VXM_GUID& v, std::mt19937& g)
{
    for (uint8_t& b : v.data)
        b = uint8_t(g());
}
inline void randomize(VXMP_SELECTIVECOLOR& v, std::mt19937& g)
{
    for (int32_t* m : { &v.r, &v.a, &v.m, &v.p, &v.H, &v.S, &v.L })
        randomize(*m, g);
}
template <typename T, size_t N>
void randomize(T (&v)[N], std::mt19937& g)
{
    for (T& item : v)
        randomize(item, g);
}

// Every flag 0 or 1, every other member random.
inline VXMParams randomRecord(std::mt19937& g)
{
    VXMParams p;
    std::memset(&p, 0, sizeof(p));
#define LUMVANE_RANDOMIZE(name) randomize(p.name, g);
    VXM_PARAMS_MEMBERS(LUMVANE_RANDOMIZE)
#undef LUMVANE_RANDOMIZE
    return p;
}

// The names of the members whose bytes differ.
inline QSet<QString> changedMembers(const VXMParams& a, const VXMParams& b)
{
    QSet<QString> changed;
#define LUMVANE_COMPARE(name)                                                                                          \
    if (std::memcmp(&a.name, &b.name, sizeof(a.name)) != 0)                                                            \
        changed.insert(QStringLiteral(#name));
    VXM_PARAMS_MEMBERS(LUMVANE_COMPARE)
#undef LUMVANE_COMPARE
    return changed;
}

} // namespace ParamsRecords
