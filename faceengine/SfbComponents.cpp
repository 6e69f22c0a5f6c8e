/*
 * Holds image helpers, most of them built around connected components. SfbLabelComponents groups
 * touching pixels of one value into a linked list owned by an SfbLabelling, SfbFinishComponents
 * moves that list to image coordinates and collects member pixels, and SfbFreeComponents releases
 * it. Finishing reads the image again through the state, so the image must outlive that step.
 * SfbFindBrightSpot labels a temporary mask and skips finishing, because bounding boxes are enough
 * for it. Patch sampling, window sums and dilation stand apart and keep no state.
 */
#include "SfbComponents.h"

#include <algorithm>
#include <cstring>

#include "SfbEngine.h"

// Each output row follows one source column: x advances with the rows and y along a row, which
// transposes the patch. Positions have 16 fraction bits and are rounded to the nearest sample.
// There is no clamping, so the caller must choose start and step values that stay inside the
// source.
void SfbSampleTransposedPatch(const SfbTransposedPatchParams* p, const uint8_t* source, uint8_t* out)
{
    if (!p || !source || !out)
        return;
    int64_t x = p->startX;
    for (int32_t r = 0; r < p->outRows; ++r, x += p->stepX) {
        const int64_t column = SfbRoundShift64(x, 16);
        uint8_t* o = out + int64_t(r) * p->outStride;
        int64_t y = p->startY;
        for (int32_t k = 0; k < p->outWidth; ++k, y += p->stepY)
            o[k] = source[SfbRoundShift64(y, 16) * p->sourceStride + column];
    }
}

// Writes last - first + 1 sums, each over n samples starting n / 2 before its position: n = 4 at
// position 10 covers 8..11, n = 5 covers 8..12.
SfbResult SfbWindowSums(const uint8_t* lineStart, const uint8_t* lineEnd, int32_t* out, int32_t first, int32_t last,
    int32_t n)
{
    // Unusable arguments give SFB_NOTHING_TO_DO, not an error. A last of 0 is among them.
    if (!lineStart || !lineEnd || !out || n < 1 || last < first || first < 0 || last <= 0
        || lineEnd - lineStart <= last)
        return SFB_NOTHING_TO_DO;
    const int64_t length = lineEnd - lineStart;
    // Positions beyond either end repeat the end sample, so windows near the edges still add up n
    // values.
    auto at = [&](int64_t i) -> int32_t { return lineStart[std::min(length - 1, std::max<int64_t>(0, i))]; };
    const int64_t start = int64_t(first) - n / 2;
    int32_t sum = 0;
    for (int64_t i = start; i < start + n; ++i)
        sum += at(i);
    out[0] = sum;
    for (int64_t i = first + 1; i <= last; ++i) {
        const int64_t s = i - n / 2;
        // The window moves by adding the sample that enters and removing the one that leaves, so
        // the cost per output does not grow with n.
        sum += at(s + n - 1) - at(s - 1);
        out[i - first] = sum;
    }
    return SFB_OK;
}

namespace {

// Label cells are not rewritten when components merge. They may point to a folded node, whose
// mergedInto links lead to the one still in the list.
SfbComponent* root(SfbComponent* c)
{
    while (c->mergedInto)
        c = c->mergedInto;
    return c;
}

// The head is passed by reference because removing the first component has to move it.
void unlink(SfbComponent*& head, SfbComponent* c)
{
    if (c->prev)
        c->prev->next = c->next;
    else
        head = c->next;
    if (c->next)
        c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

void freeComponent(SfbAllocator* a, SfbComponent* c)
{
    SfbFree(a, c->members);
    SfbFree(a, c->mask);
    SfbFree(a, c);
}

void freeChain(SfbAllocator* a, SfbComponent* c)
{
    while (c) {
        // The link is read before the node that holds it is freed.
        SfbComponent* next = c->next;
        freeComponent(a, c);
        c = next;
    }
}

} // namespace

// Labels in a single scan, with diagonal neighbours counted as touching. Coordinates are relative
// to the box until SfbFinishComponents runs. The state is overwritten at the start, so a list it
// still holds must be freed beforehand.
SfbResult SfbLabelComponents(SfbCore* core, const GT_IMAGE* image, SfbLabelling* state, const SfbBox* box,
    int32_t value)
{
    if (!core || !core->allocator || !image || !state || !image->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t W = image->width, H = image->height;
    const SfbBox b = box ? *box : SfbBox{ 0, 0, int32_t(W), int32_t(H) };
    if (b.width <= 0 || b.height <= 0 || b.x < 0 || b.y < 0 || b.x + int64_t(b.width) > W
        || b.y + int64_t(b.height) > H)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbAllocator* a = core->allocator;
    *state = SfbLabelling{ a, image, b, value, 0, nullptr, 0 };
    const int64_t cells = int64_t(b.width) * b.height;
    if (cells * int64_t(sizeof(SfbComponent*)) > int64_t(UINT32_MAX))
        return SFB_ERR_OUT_OF_MEMORY;
    auto** labels = static_cast<SfbComponent**>(SfbAlloc(a, uint32_t(cells * sizeof(SfbComponent*))));
    if (!labels)
        return SFB_ERR_OUT_OF_MEMORY;
    SfbComponent* merged = nullptr; // nodes folded into others, freed at the end
    SfbComponent* tail = nullptr;
    const GT_PLANE& p = image->planes[0];
    SfbResult result = SFB_OK;
    for (int32_t y = 0; y < b.height && result == SFB_OK; ++y) {
        const uint8_t* row = p.plane + (int64_t(b.y) + y) * p.stride + b.x;
        SfbComponent** lab = labels + int64_t(y) * b.width;
        for (int32_t x = 0; x < b.width; ++x) {
            lab[x] = nullptr;
            if (row[x] != value)
                continue;
            // Left, upper left, upper and upper right are the neighbours already scanned. The
            // other four will look back at this pixel when their turn comes.
            SfbComponent* near[4] = { x > 0 ? lab[x - 1] : nullptr,
                y > 0 && x > 0 ? lab[x - 1 - b.width] : nullptr, y > 0 ? lab[x - b.width] : nullptr,
                y > 0 && x + 1 < b.width ? lab[x + 1 - b.width] : nullptr };
            SfbComponent* c = nullptr;
            for (SfbComponent* n : near) {
                if (!n)
                    continue;
                SfbComponent* r = root(n);
                if (!c) {
                    c = r;
                } else if (r != c) { // two components meet: fold r into c
                    c->minX = std::min(c->minX, r->minX), c->minY = std::min(c->minY, r->minY);
                    c->maxX = std::max(c->maxX, r->maxX), c->maxY = std::max(c->maxY, r->maxY);
                    c->pixelCount += r->pixelCount;
                    // Has to happen before unlink, which clears r->prev. Without it, the next new
                    // component would be attached to a folded node.
                    if (tail == r)
                        tail = r->prev;
                    unlink(state->head, r);
                    --state->count;
                    r->mergedInto = c;
                    // A folded node is out of the state's list, so its next link is free to chain
                    // it for the clean-up. It cannot be freed yet, as label cells may still point
                    // to it.
                    r->next = merged;
                    merged = r;
                }
            }
            if (!c) {
                c = static_cast<SfbComponent*>(SfbAlloc(a, sizeof(SfbComponent)));
                if (!c) {
                    result = SFB_ERR_OUT_OF_MEMORY;
                    break;
                }
                *c = SfbComponent{ 0, x, y, x, y, x, y, 1, nullptr, nullptr, nullptr, tail, nullptr };
                if (tail)
                    tail->next = c;
                else
                    state->head = c;
                tail = c;
                ++state->count;
            }
            // Runs for a new component too, so the first pixel is counted here.
            ++c->pixelCount;
            c->minX = std::min(c->minX, x), c->maxX = std::max(c->maxX, x);
            c->minY = std::min(c->minY, y), c->maxY = std::max(c->maxY, y);
            lab[x] = c;
        }
    }
    SfbFree(a, labels);
    // The folded nodes can go now that the label cells, which needed them to find their roots, are
    // gone.
    while (merged) {
        SfbComponent* next = merged->next;
        SfbFree(a, merged);
        merged = next;
    }
    if (result != SFB_OK) {
        // Running out of memory discards the components found so far, so the caller gets an empty
        // list and not a partial one.
        SfbFreeComponents(state);
        return result;
    }
    return state->head ? SFB_OK : SFB_NOTHING_TO_DO;
}

// May be called again, for instance after wantMembers has been set on more components. A value of
// -1 stands for the value used in labelling.
SfbResult SfbFinishComponents(SfbLabelling* state, int32_t value)
{
    if (!state || !state->allocator || !state->image)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!state->head)
        return SFB_NOTHING_TO_DO;
    if (value == -1)
        value = state->value;
    SfbAllocator* a = state->allocator;
    const GT_PLANE& p = state->image->planes[0];
    SfbResult result = SFB_OK;
    SfbComponent* c = state->head;
    while (c) {
        SfbComponent* next = c->next;
        // The finished flag makes sure that the box offset is added once, however often this runs.
        if (!state->finished) {
            c->minX += state->box.x, c->maxX += state->box.x, c->firstX += state->box.x;
            c->minY += state->box.y, c->maxY += state->box.y, c->firstY += state->box.y;
        }
        if (c->wantMembers && !c->members) {
            const int64_t bw = int64_t(c->maxX) - c->minX + 1, bh = int64_t(c->maxY) - c->minY + 1;
            c->mask = static_cast<uint8_t*>(SfbAlloc(a, uint32_t(std::min<int64_t>(bw * bh, UINT32_MAX))));
            c->members = c->mask
                ? static_cast<SfbPoint*>(SfbAlloc(a, uint32_t(c->pixelCount) * sizeof(SfbPoint)))
                : nullptr;
            if (!c->mask || !c->members) {
                // A component without memory for its pixels is removed and the loop carries on.
                // The rest of the list stays usable even though the call reports the failure.
                unlink(state->head, c);
                --state->count;
                freeComponent(a, c);
                result = SFB_ERR_OUT_OF_MEMORY;
                c = next;
                continue;
            }
            for (int64_t y = 0; y < bh; ++y) {
                const uint8_t* row = p.plane + (c->minY + y) * p.stride + c->minX;
                for (int64_t x = 0; x < bw; ++x)
                    c->mask[y * bw + x] = row[x] == value ? 1 : 0;
            }
            // Flood fill from the first pixel, in box coordinates.
            int32_t count = 0;
            // Mask cells start as 1 for a matching pixel and 0 for another. A visit turns them
            // into 3 for a member and 2 for a neighbour outside the component. A cell still at 1
            // afterwards is a matching pixel of some other component within the same bounding box.
            // The count test keeps the writes inside members.
            auto visit = [&](int64_t x, int64_t y) {
                uint8_t& m = c->mask[y * bw + x];
                if (m == 1 && count < c->pixelCount) {
                    m = 3;
                    c->members[count++] = SfbPoint{ int32_t(x), int32_t(y) };
                } else if (m == 0) {
                    m = 2;
                }
            };
            visit(c->firstX - c->minX, c->firstY - c->minY);
            // The members array doubles as the queue: visit appends to it and raises count, so the
            // loop ends when no new pixel was reached.
            for (int32_t i = 0; i < count; ++i) {
                const int64_t px = c->members[i].x, py = c->members[i].y;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int64_t nx = px + dx, ny = py + dy;
                        if ((dx || dy) && nx >= 0 && ny >= 0 && nx < bw && ny < bh)
                            visit(nx, ny);
                    }
            }
            // Must wait until the fill is complete, since the points index the mask by box
            // coordinates until then.
            for (int32_t i = 0; i < count; ++i)
                c->members[i].x += c->minX, c->members[i].y += c->minY;
        }
        c = next;
    }
    state->finished = 1;
    return result;
}

// Leaves the state empty, so another call finds nothing to free.
void SfbFreeComponents(SfbLabelling* state)
{
    if (!state)
        return;
    if (state->allocator)
        freeChain(state->allocator, state->head);
    state->head = nullptr;
    state->count = 0;
}

// Finds the brightest value in the box, labels the pixels that have exactly that value and reports
// the position of the blob with the largest bounding box. out is written on success alone.
SfbResult SfbFindBrightSpot(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, SfbPoint* out)
{
    if (!core || !core->allocator || !image || !box || !out || !image->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t W = image->width, H = image->height;
    if (box->width <= 0 || box->height <= 0 || box->x < 0 || box->y < 0 || box->x + int64_t(box->width) > W
        || box->y + int64_t(box->height) > H)
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_PLANE& p = image->planes[0];
    int32_t L = 0;
    for (int64_t y = box->y; y < int64_t(box->y) + box->height; ++y) {
        const uint8_t* row = p.plane + y * p.stride;
        for (int64_t x = box->x; x < int64_t(box->x) + box->width; ++x)
            L = std::max<int32_t>(L, row[x]);
    }
    // The peak has to be at least 241; a box whose brightest pixel is 240 fails.
    if (L - 1 <= 239)
        return SFB_ERR_FAILED;
    SfbAllocator* a = core->allocator;
    const int64_t area = int64_t(box->width) * box->height;
    auto* spots = static_cast<uint8_t*>(SfbAlloc(a, uint32_t(area)));
    if (!spots)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int64_t y = 0; y < box->height; ++y) {
        const uint8_t* row = p.plane + (box->y + y) * p.stride + box->x;
        for (int64_t x = 0; x < box->width; ++x)
            spots[y * box->width + x] = row[x] == L ? 255 : 0;
    }
    GT_IMAGE grey{};
    grey.format = GT_GREY8;
    grey.width = uint32_t(box->width);
    grey.height = uint32_t(box->height);
    grey.planes[0] = { box->width, spots };
    SfbLabelling blobs{};
    SfbResult r = SfbLabelComponents(core, &grey, &blobs, nullptr, 255);
    // The mask can be released here because the code below uses just the component list, which has
    // its own storage.
    SfbFree(a, spots);
    if (r != SFB_OK)
        return r == SFB_NOTHING_TO_DO ? SFB_ERR_FAILED : r;
    int64_t largest = 0;
    const SfbComponent* best = nullptr;
    for (const SfbComponent* c = blobs.head; c; c = c->next) {
        // Size is judged by the bounding box, not by the pixel count, and on a tie the earlier
        // blob stays.
        const int64_t A = (int64_t(c->maxX) - c->minX + 1) * (int64_t(c->maxY) - c->minY + 1);
        if (A > largest)
            largest = A, best = c;
    }
    r = SFB_ERR_FAILED;
    // The blob may cover at most about a tenth of the box. In a box of 40 x 30 = 1200 pixels a 12
    // x 10 blob gives 10 and passes, while 11 x 11 gives 9 and fails. The box origin is added
    // because the components were not finished.
    if (best && area / largest >= 10) {
        *out = SfbPoint{ box->x + best->minX + (best->maxX - best->minX + 2) / 2,
            box->y + best->minY + (best->maxY - best->minY + 2) / 2 };
        r = SFB_OK;
    }
    SfbFreeComponents(&blobs);
    return r;
}

// Grows value by a square of side 2 * radius + 1, done as a row pass and a column pass. Both
// images are packed with no padding between rows. The source is fully read before the destination
// is written, so the two may be the same buffer.
SfbResult SfbDilateValue(SfbAllocator* allocator, const uint8_t* source, int32_t width, int32_t height,
    uint8_t* destination, int32_t radius, uint8_t value, uint8_t other)
{
    if (!allocator || !source || !destination || width < 1 || height < 1 || radius < 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t w = width, h = height, r = radius;
    if (w * h > int64_t(UINT32_MAX))
        return SFB_ERR_OUT_OF_MEMORY;
    // Row pass: 1 where a value pixel lies within r columns.
    auto* rows = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(w * h)));
    if (!rows)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = source + y * w;
        uint8_t* o = rows + y * w;
        // count is the number of value pixels in the window, preloaded with the first r columns.
        // With r = 2, the step to x = 3 adds column 5 and removes column 0, leaving 1..5. Near the
        // edges the window is simply cut short.
        int64_t count = 0;
        for (int64_t x = 0; x < std::min(r, w); ++x)
            count += s[x] == value;
        for (int64_t x = 0; x < w; ++x) {
            if (x + r < w)
                count += s[x + r] == value;
            if (x - r - 1 >= 0)
                count -= s[x - r - 1] == value;
            o[x] = count > 0;
        }
    }
    // Column pass into the destination.
    for (int64_t x = 0; x < w; ++x) {
        int64_t count = 0;
        for (int64_t y = 0; y < std::min(r, h); ++y)
            count += rows[y * w + x];
        for (int64_t y = 0; y < h; ++y) {
            if (y + r < h)
                count += rows[(y + r) * w + x];
            if (y - r - 1 >= 0)
                count -= rows[(y - r - 1) * w + x];
            // Each pixel is set to one of the two values, so other source values do not survive,
            // even with a radius of 0.
            destination[y * w + x] = count > 0 ? value : other;
        }
    }
    SfbFree(allocator, rows);
    return SFB_OK;
}
