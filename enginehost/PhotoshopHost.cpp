#include "PhotoshopHost.h"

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
