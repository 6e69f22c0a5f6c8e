/*
 * Gives the engine one 32-bit view of the host's rectangles and points, and converts bitmap rows
 * to the monitor's colours through a host suite. Each getter and setter asks big() which set of
 * fields is in force and touches that set only, so the two sets are not kept in step. The record
 * passed to them must not be null.
 */
#include "PhotoshopHost.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Bitmap.h"

namespace {

bool big(const FilterRecord* r)
{
    return r->bigDocumentData && r->bigDocumentData->PluginUsing32BitCoordinates != 0;
}

VRect widen(const Rect16& r)
{
    return VRect { r.top, r.left, r.bottom, r.right };
}

VPoint widen(const Point16& p)
{
    return VPoint { p.v, p.h };
}

// The casts keep only 16 bits, so a record without the 32-bit flag can carry coordinates from
// -32768 to 32767 and no others.
Rect16 narrow(const VRect& r)
{
    return Rect16 { int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right) };
}

} // namespace

VPoint GetImageSize(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->imageSize32 : widen(r->imageSize);
}

VRect GetFilterRect(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->filterRect32 : widen(r->filterRect);
}

VRect GetInRect(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->inRect32 : widen(r->inRect);
}

VRect GetOutRect(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->outRect32 : widen(r->outRect);
}

VRect GetMaskRect(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->maskRect32 : widen(r->maskRect);
}

VPoint GetFloatCoord(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->floatCoord32 : widen(r->floatCoord);
}

VPoint GetWholeSize(const FilterRecord* r)
{
    return big(r) ? r->bigDocumentData->wholeSize32 : widen(r->wholeSize);
}

void SetInRect(FilterRecord* r, VRect rect)
{
    if (big(r))
        r->bigDocumentData->inRect32 = rect;
    else
        r->inRect = narrow(rect);
}

void SetOutRect(FilterRecord* r, VRect rect)
{
    if (big(r))
        r->bigDocumentData->outRect32 = rect;
    else
        r->outRect = narrow(rect);
}

void SetMaskRect(FilterRecord* r, VRect rect)
{
    if (big(r))
        r->bigDocumentData->maskRect32 = rect;
    else
        r->maskRect = narrow(rect);
}

bool ConvertToDeviceColorSpace32bitHost8(FilterRecord* r, const Bitmap& b)
{
    if (!r || !r->sSPBasic || !r->sSPBasic->AcquireSuite || b.isNull() || b.bitsPerSample() != 8
        || b.samplesPerPixel() != 4)
        return false;
    const void* acquired = nullptr;
    if (r->sSPBasic->AcquireSuite(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1, &acquired) != 0 || !acquired)
        return false;
    const auto* suite = static_cast<const PSColorSpaceSuite1*>(acquired);
    bool ok = suite->Convert8 != nullptr;
    std::vector<uint8_t> colors(size_t(b.width()) * 4);
    for (int y = 0; ok && y < b.height(); ++y) {
        uint8_t* row = b.row(y);
        // The suite converts in place, so the entries are cleared for each row; byte 0 then goes
        // in as 0 whatever the previous call left there.
        std::fill(colors.begin(), colors.end(), 0);
        for (int x = 0; x < b.width(); ++x)
            std::memcpy(&colors[size_t(x) * 4 + 1], row + size_t(x) * 4, 3);
        // The suite counts in 16 bits: wide rows go in runs of 32767.
        for (int x = 0; ok && x < b.width(); x += 32767) {
            // A row of 70000 pixels goes out as runs of 32767, 32767 and 4466.
            const int16_t count = int16_t(std::min(32767, b.width() - x));
            ok = suite->Convert8(kColorSpaceRGB, kColorSpaceMonitorRGB, &colors[size_t(x) * 4], count) == 0;
        }
        // Leaving before the copy back keeps the failed row as it was, even when its first runs
        // succeeded.
        if (!ok)
            break;
        // Only three bytes return to each pixel, so its fourth sample keeps its value.
        for (int x = 0; x < b.width(); ++x)
            std::memcpy(row + size_t(x) * 4, &colors[size_t(x) * 4 + 1], 3);
    }
    // Every path after a successful acquire comes through here, which is why the loop breaks
    // instead of returning.
    if (r->sSPBasic->ReleaseSuite)
        r->sSPBasic->ReleaseSuite(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1);
    return ok;
}
