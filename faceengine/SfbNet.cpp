/*
 * Checks and runs a small feed-forward network on 16-bit fixed-point values with a common number
 * of fraction bits. Each layer kind supplies five functions through SfbLayerOpsTable, so that
 * building and running need not know the kinds' details. SfbNetBuild checks the whole chain before
 * it allocates, then sizes two buffers that take turns as layer input and output, plus one scratch
 * area. SfbNetRun ties the caller's input and output to the ends of the chain and runs the layers
 * in order. Convolution, pooling and dense layers all finish by calling SfbLayerActivate on their
 * output.
 */
#include "SfbNet.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps the low 16 bits, so values out of range wrap instead of being clamped: 40000 becomes
// -25536.
int16_t low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// Only the leaky activation reads its parameter, so only there is a null pointer refused.
bool activationValid(int32_t activation, const int16_t* parameter)
{
    if (activation < SFB_ACT_NONE || activation > SFB_ACT_SOFTMAX)
        return false;
    return activation != SFB_ACT_LEAKY || parameter;
}

// Convolution.

SfbResult convValidate(const void* p)
{
    const auto* l = static_cast<const SfbConvLayer*>(p);
    // A kernel no larger than the input ensures that convOutput yields a width and height of at
    // least 1.
    const bool ok = l->inputChannels > 0 && l->outputChannels > 0 && l->inputWidth > 0 && l->inputHeight > 0
        && l->kernelSize >= 1 && l->kernelSize <= l->inputHeight && l->kernelSize <= l->inputWidth && l->weights
        && l->offsets && activationValid(l->activation, l->activationParameter);
    return ok ? SFB_OK : SFB_ERR_CLASSIFIER_REJECTED;
}

// Lists the kinds that may come directly after this one; follows() reads until SFB_LAYER_END, so
// every such list must end with it.
const int32_t* convFollowers()
{
    static const int32_t kinds[] = { SFB_LAYER_CONV, SFB_LAYER_POOL, SFB_LAYER_DENSE, SFB_LAYER_END };
    return kinds;
}

void convInput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbConvLayer*>(p);
    *s = { l->inputWidth, l->inputHeight, l->inputChannels, nullptr };
}

// There is no padding: an input 48 wide with a kernel of 5 gives 44 columns.
void convOutput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbConvLayer*>(p);
    *s = { l->inputWidth - l->kernelSize + 1, l->inputHeight - l->kernelSize + 1, l->outputChannels, nullptr };
}

SfbResult convRun(const void* p, const SfbShape* in, SfbShape* out, int32_t f, int32_t* scratch)
{
    const auto* l = static_cast<const SfbConvLayer*>(p);
    const int32_t k = l->kernelSize;
    const int32_t iw = in->width, ih = in->height;
    const int32_t ow = out->width, oh = out->height;
    const int64_t plane = int64_t(iw) * ih;
    const int64_t outPlane = int64_t(ow) * oh;
    // Sums wrap as 32-bit values; unsigned arithmetic keeps that defined.
    auto* sums = reinterpret_cast<uint32_t*>(scratch);
    // One output channel is summed at a time, so the scratch needs room for one output plane only,
    // which is how SfbNetBuild sizes it.
    for (int32_t o = 0; o < l->outputChannels; ++o) {
        std::memset(sums, 0, size_t(outPlane) * sizeof(uint32_t));
        for (int32_t c = 0; c < l->inputChannels; ++c) {
            const int16_t* src = in->data + c * plane;
            for (int32_t r = 0; r < k; ++r) {
                for (int32_t q = 0; q < k; ++q) {
                    // Weights are ordered by output channel, input channel, kernel row and kernel
                    // column. Each is applied to the whole plane in one go, so a zero weight saves
                    // a full pass.
                    const int32_t w = l->weights[((int64_t(o) * l->inputChannels + c) * k + r) * k + q];
                    if (!w)
                        continue;
                    for (int32_t y = 0; y < oh; ++y) {
                        const int16_t* row = src + int64_t(y + r) * iw + q;
                        uint32_t* acc = sums + int64_t(y) * ow;
                        for (int32_t x = 0; x < ow; ++x)
                            acc[x] += uint32_t(w * int32_t(row[x]));
                    }
                }
            }
        }
        int16_t* dst = out->data + o * outPlane;
        for (int64_t i = 0; i < outPlane; ++i) {
            // There is either one offset per output channel or one for each position of each
            // output plane, and the flag decides how long the array must be.
            const int16_t offset = l->perChannelOffsets ? l->offsets[o] : l->offsets[o * outPlane + i];
            // The offset is added after SfbNetRound, so it is in the scale of the output; the
            // dense layer adds its bias before that step.
            dst[i] = low16(int32_t(uint32_t(SfbNetRound(int32_t(sums[i]), f)) + uint32_t(int32_t(offset))));
        }
    }
    SfbLayerActivate(out->data, outPlane * l->outputChannels, l->activation, l->activationParameter, f);
    return SFB_OK;
}

// Pooling.

SfbResult poolValidate(const void* p)
{
    const auto* l = static_cast<const SfbPoolLayer*>(p);
    bool ok = l->channels > 0 && l->inputWidth > 0 && l->inputHeight > 0 && l->type >= SFB_POOL_COPY
        && l->type <= SFB_POOL_AVERAGE && activationValid(l->activation, l->activationParameter);
    // A copying layer uses neither window nor stride, so these may hold anything there, and
    // poolOutput must not divide by the stride for that type.
    if (ok && l->type != SFB_POOL_COPY)
        ok = l->windowSize > 0 && l->windowSize <= l->inputWidth && l->windowSize <= l->inputHeight && l->stride > 0;
    return ok ? SFB_OK : SFB_ERR_CLASSIFIER_REJECTED;
}

const int32_t* poolFollowers()
{
    static const int32_t kinds[] = { SFB_LAYER_CONV, SFB_LAYER_DENSE, SFB_LAYER_END };
    return kinds;
}

void poolInput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbPoolLayer*>(p);
    *s = { l->inputWidth, l->inputHeight, l->channels, nullptr };
}

int32_t pooledSize(int32_t size, const SfbPoolLayer* l)
{
    int32_t n = (size - l->windowSize) / l->stride + 1;
    // Unless floorFlag is set, a rest at the edge gets a window of its own: size 7 with window 2
    // and stride 2 gives 3 full windows that cover 6, so a fourth is added.
    if (!l->floorFlag && l->windowSize + (n - 1) * l->stride < size)
        ++n;
    return n;
}

void poolOutput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbPoolLayer*>(p);
    if (l->type == SFB_POOL_COPY)
        *s = { l->inputWidth, l->inputHeight, l->channels, nullptr };
    else
        *s = { pooledSize(l->inputWidth, l), pooledSize(l->inputHeight, l), l->channels, nullptr };
}

SfbResult poolRun(const void* p, const SfbShape* in, SfbShape* out, int32_t f, int32_t*)
{
    const auto* l = static_cast<const SfbPoolLayer*>(p);
    const int32_t iw = in->width, ih = in->height;
    const int32_t ow = out->width, oh = out->height;
    const int64_t count = int64_t(ow) * oh * l->channels;
    if (l->type == SFB_POOL_COPY) {
        std::memcpy(out->data, in->data, size_t(count) * sizeof(int16_t));
    } else {
        for (int32_t c = 0; c < l->channels; ++c) {
            const int16_t* src = in->data + int64_t(c) * iw * ih;
            int16_t* dst = out->data + int64_t(c) * ow * oh;
            for (int32_t y = 0; y < oh; ++y) {
                const int32_t y0 = y * l->stride;
                // The extra window at the edge is cut off at the input's border, here and in x1.
                const int32_t y1 = y0 + l->windowSize < ih ? y0 + l->windowSize : ih;
                for (int32_t x = 0; x < ow; ++x) {
                    const int32_t x0 = x * l->stride;
                    const int32_t x1 = x0 + l->windowSize < iw ? x0 + l->windowSize : iw;
                    // Starting from a real pixel rather than 0 keeps the maximum right when the
                    // whole window is negative.
                    int16_t best = src[int64_t(y0) * iw + x0];
                    uint16_t sum = 0; // the 16-bit sum of the window
                    for (int32_t yy = y0; yy < y1; ++yy) {
                        for (int32_t xx = x0; xx < x1; ++xx) {
                            const int16_t v = src[int64_t(yy) * iw + xx];
                            best = v > best ? v : best;
                            sum = uint16_t(sum + uint16_t(v));
                        }
                    }
                    if (l->type == SFB_POOL_MAX)
                        dst[int64_t(y) * ow + x] = best;
                    else
                        dst[int64_t(y) * ow + x] = low16(int32_t(int16_t(sum)) / ((y1 - y0) * (x1 - x0)));
                }
            }
        }
    }
    SfbLayerActivate(out->data, count, l->activation, l->activationParameter, f);
    return SFB_OK;
}

// Dense.

SfbResult denseValidate(const void* p)
{
    const auto* l = static_cast<const SfbDenseLayer*>(p);
    // The upper limit on outputs is needed because denseOutput narrows the count to a 32-bit
    // height.
    const bool ok = l->inputs > 0 && l->outputs > 0 && l->outputs <= INT32_MAX && l->weights && l->biases
        && activationValid(l->activation, l->activationParameter);
    return ok ? SFB_OK : SFB_ERR_CLASSIFIER_REJECTED;
}

const int32_t* denseFollowers()
{
    static const int32_t kinds[] = { SFB_LAYER_DENSE, SFB_LAYER_END };
    return kinds;
}

// A dense layer sees its input as one column of values, the flattened form that SfbNetBuild
// accepts after any shape with as many elements.
void denseInput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbDenseLayer*>(p);
    *s = { 1, l->inputs, 1, nullptr };
}

void denseOutput(const void* p, SfbShape* s)
{
    const auto* l = static_cast<const SfbDenseLayer*>(p);
    *s = { 1, int32_t(l->outputs), 1, nullptr };
}

SfbResult denseRun(const void* p, const SfbShape* in, SfbShape* out, int32_t f, int32_t*)
{
    const auto* l = static_cast<const SfbDenseLayer*>(p);
    for (int64_t o = 0; o < l->outputs; ++o) {
        const int16_t* w = l->weights + o * l->inputs;
        // Products carry twice the fraction bits, so the bias is raised by f to match: with f = 8,
        // a bias of 3 enters as 768. The sum is unsigned so that overflow wraps in a defined way.
        uint32_t sum = uint32_t(int32_t(l->biases[o])) << f;
        for (int32_t i = 0; i < l->inputs; ++i)
            sum += uint32_t(int32_t(w[i]) * int32_t(in->data[i]));
        out->data[o] = low16(SfbNetRound(int32_t(sum), f));
    }
    SfbLayerActivate(out->data, l->outputs, l->activation, l->activationParameter, f);
    return SFB_OK;
}

int64_t elements(const SfbShape& s) { return int64_t(s.width) * s.height * s.channels; }

bool sameShape(const SfbShape& a, const SfbShape& b)
{
    return a.width == b.width && a.height == b.height && a.channels == b.channels;
}

// The previous kind must already be validated, since it indexes the table and entry 0 has no
// functions.
bool follows(int32_t previousKind, int32_t kind)
{
    for (const int32_t* k = SfbLayerOpsTable[previousKind].followers(); *k != SFB_LAYER_END; ++k) {
        if (*k == kind)
            return true;
    }
    return false;
}

// Relies on each layer structure beginning with its kind as a 32-bit integer.
int32_t kindOf(const void* layer) { return *static_cast<const int32_t*>(layer); }

} // namespace

// Indexed by layer kind, so the rows must stay in the order of the kind constants; entry 0 is a
// placeholder.
const SfbLayerOps SfbLayerOpsTable[4] = {
    {},
    { convValidate, convFollowers, convInput, convOutput, convRun },
    { poolValidate, poolFollowers, poolInput, poolOutput, poolRun },
    { denseValidate, denseFollowers, denseInput, denseOutput, denseRun },
};

void SfbLayerActivate(int16_t* v, int64_t count, int32_t activation, const int16_t* parameter, int32_t f)
{
    // One is 2^f in fixed point. The curves are computed at twice that scale, then 1 is added and
    // the result halved, which rounds to nearest.
    const float scale = float(1 << f);
    const double twice = double(1 << (f + 1));
    switch (activation) {
    case SFB_ACT_LOGISTIC:
        for (int64_t i = 0; i < count; ++i) {
            const float x = float(v[i]) / scale;
            // With f = 8, an input of 0 gives 512 / 2 + 1 = 257, halved to 128, which stands for
            // 0.5.
            v[i] = low16(int32_t(twice / (1.0 + std::exp(-double(x))) + 1) >> 1);
        }
        break;
    case SFB_ACT_TANH:
        for (int64_t i = 0; i < count; ++i) {
            const float x = float(v[i]) / scale;
            v[i] = low16(int32_t(std::tanh(double(x)) * twice + 1) >> 1);
        }
        break;
    case SFB_ACT_LEAKY:
        for (int64_t i = 0; i < count; ++i) {
            // Zero and positive values pass through unchanged.
            if (v[i] < 0)
                v[i] = low16(SfbNetRound(int32_t(v[i]) * int32_t(*parameter), f));
        }
        break;
    case SFB_ACT_SOFTMAX: {
        if (count <= 0)
            break;
        // The largest value is subtracted first, so every exponent is at most 0 and the
        // exponential cannot overflow however large the inputs are.
        int16_t m = v[0];
        for (int64_t i = 1; i < count; ++i)
            m = v[i] > m ? v[i] : m;
        int64_t s = 0;
        for (int64_t i = 0; i < count; ++i) {
            const float x = float(int32_t(v[i]) - int32_t(m)) / scale;
            const int32_t e = int32_t(std::exp(double(x)) * twice + 1) >> 1;
            v[i] = int16_t(e); // at most 2^f, kept until the sum is known
            s += e;
        }
        // Two equal values with f = 8 are both 256 with a sum of 512, so each becomes 128. The
        // division truncates, so the results may add up to slightly less than 2^f.
        for (int64_t i = 0; i < count; ++i)
            v[i] = s ? low16(int32_t((int64_t(v[i]) << f) / s)) : 0;
        break;
    }
    default:
        break;
    }
}

// The first loop only checks and owns nothing, so its errors can return directly; from the first
// allocation on, failures go through SfbNetRelease.
SfbResult SfbNetBuild(const SfbNetDesc* desc, SfbAllocator* allocator, SfbNet** out)
{
    if (!desc || !allocator || !out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    if (desc->layerCount <= 0 || !desc->layers || !desc->layers[0])
        return SFB_ERR_CLASSIFIER_MISMATCH;
    if (desc->fractionBits < 1 || desc->fractionBits > 15)
        return SFB_ERR_CLASSIFIER_REJECTED;
    const int32_t n = desc->layerCount;
    SfbShape previous = {};
    for (int32_t i = 0; i < n; ++i) {
        const void* layer = desc->layers[i];
        if (!layer)
            return SFB_ERR_CLASSIFIER_REJECTED;
        const int32_t kind = kindOf(layer);
        // The range test must come first, because the kind is then used as a table index.
        if (kind < SFB_LAYER_CONV || kind > SFB_LAYER_DENSE || SfbLayerOpsTable[kind].validate(layer) != SFB_OK)
            return SFB_ERR_CLASSIFIER_REJECTED;
        SfbShape input;
        SfbLayerOpsTable[kind].inputShape(layer, &input);
        if (i > 0) {
            // Besides an equal shape, one column holding all elements is accepted: 4 x 4 with 8
            // channels can feed a layer of 128 inputs.
            const bool flattened = input.width == 1 && input.channels == 1 && input.height == elements(previous);
            if (!follows(kindOf(desc->layers[i - 1]), kind) || !(sameShape(previous, input) || flattened))
                return SFB_ERR_CLASSIFIER_MISMATCH;
        }
        SfbLayerOpsTable[kind].outputShape(layer, &previous);
        if (previous.width <= 0 || previous.height <= 0 || previous.channels <= 0)
            return SFB_ERR_CLASSIFIER_MISMATCH;
    }

    auto* net = static_cast<SfbNet*>(SfbAlloc(allocator, sizeof(SfbNet)));
    if (!net)
        return SFB_ERR_OUT_OF_MEMORY;
    // Zeroing the record lets SfbNetRelease work on a half-built net without meeting stray
    // pointers.
    std::memset(net, 0, sizeof(*net));
    // Only the pointer is kept, so the description, its layers and their weights must outlive the
    // net.
    net->desc = desc;
    net->allocator = allocator;
    // Shape 0 is the network's input and shape j the output of layer j, hence one more than there
    // are layers.
    net->shapes = static_cast<SfbShape*>(SfbAlloc(allocator, uint32_t(sizeof(SfbShape) * (uint32_t(n) + 1))));
    if (!net->shapes) {
        SfbNetRelease(net);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const void* first = desc->layers[0];
    SfbLayerOpsTable[kindOf(first)].inputShape(first, &net->shapes[0]);
    for (int32_t i = 0; i < n; ++i)
        SfbLayerOpsTable[kindOf(desc->layers[i])].outputShape(desc->layers[i], &net->shapes[i + 1]);

    // Output j goes to buffer j % 2, so a layer never writes over what it reads. With three
    // layers, output 1 uses buffer 1, output 2 uses buffer 0 and output 3 goes to the caller, so
    // it is left out of the sizes. The scratch does count the last layer.
    uint64_t bufferBytes[2] = { 0, 0 };
    uint64_t scratchBytes = 0;
    for (int32_t j = 1; j <= n; ++j) {
        const SfbShape& s = net->shapes[j];
        const uint64_t plane = uint64_t(s.width) * uint64_t(s.height) * sizeof(int32_t);
        scratchBytes = plane > scratchBytes ? plane : scratchBytes;
        if (j < n) {
            const uint64_t bytes = uint64_t(elements(s)) * sizeof(int16_t);
            bufferBytes[j % 2] = bytes > bufferBytes[j % 2] ? bytes : bufferBytes[j % 2];
        }
    }
    const uint64_t limit = UINT32_MAX - 67u;
    for (int b = 0; b < 2; ++b) {
        // A net of one layer needs neither buffer and a net of two only buffer 1; the others stay
        // null.
        if (!bufferBytes[b])
            continue;
        net->buffers[b] = bufferBytes[b] <= limit ? static_cast<int16_t*>(SfbAlloc(allocator, uint32_t(bufferBytes[b]))) : nullptr;
        if (!net->buffers[b]) {
            SfbNetRelease(net);
            return SFB_ERR_OUT_OF_MEMORY;
        }
    }
    net->scratch = scratchBytes <= limit ? static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(scratchBytes))) : nullptr;
    if (!net->scratch) {
        SfbNetRelease(net);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    // The ends of the chain get their data pointers in SfbNetRun.
    for (int32_t j = 1; j < n; ++j)
        net->shapes[j].data = net->buffers[j % 2];
    *out = net;
    return SFB_OK;
}

void SfbNetRelease(SfbNet* net)
{
    if (!net)
        return;
    // The allocator is read first because the net that holds it is freed last. The description is
    // not the net's to free.
    SfbAllocator* a = net->allocator;
    SfbFree(a, net->buffers[0]);
    SfbFree(a, net->buffers[1]);
    SfbFree(a, net->scratch);
    SfbFree(a, net->shapes);
    SfbFree(a, net);
}

SfbResult SfbNetRun(SfbNet* net, const int16_t* input, int32_t n, int16_t* output)
{
    if (!net || !input || !output)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t count = net->desc->layerCount;
    const SfbShape& in = net->shapes[0];
    const SfbShape& out = net->shapes[count];
    // Only nets with a single 48 x 48 input channel and exactly n output values are run.
    if (in.width != 48 || in.height != 48 || in.channels != 1 || out.width != 1 || out.height != n || out.channels != 1)
        return SFB_ERR_INVALID_ARGUMENT;
    // The shape's pointer is not const, but the run functions only read their input. As shapes,
    // buffers and scratch belong to the net, two runs of the same net must not overlap.
    net->shapes[0].data = const_cast<int16_t*>(input);
    net->shapes[count].data = output;
    for (int32_t i = 0; i < count; ++i) {
        const void* layer = net->desc->layers[i];
        // Works on a copy, so that flattening for a dense layer leaves the stored shape as it is
        // for the next run.
        SfbShape input = net->shapes[i];
        if (kindOf(layer) == SFB_LAYER_DENSE)
            input = { 1, int32_t(elements(input)), 1, input.data };
        const SfbResult r
            = SfbLayerOpsTable[kindOf(layer)].run(layer, &input, &net->shapes[i + 1], net->desc->fractionBits, net->scratch);
        if (r != SFB_OK)
            return r;
    }
    return SFB_OK;
}
