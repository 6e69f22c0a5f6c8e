/*
 * Checks fixed-point network code at three levels: single layers, whole networks and the final
 * choice of a class. Layers are run through SfbLayerOpsTable on random input and compared with a
 * reference that redoes the sums in double precision and passes them through activate. The builder
 * test feeds SfbNetBuild lists of layers that are invalid, do not fit together or are correct, and
 * then runs the classifier's two networks. Values carry 8 fractional bits throughout, so 256
 * stands for 1.0.
 */
#include "SfbClassifier.h"
#include "SfbNet.h"

#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// kOne is 2 to the power of kF; the two have to change together.
constexpr int kF = 8;
constexpr double kOne = 256.0;

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int roundHalfAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The activations in double precision, on values in units of 1/256.
std::vector<double> activate(std::vector<double> v, int activation, double slope)
{
    // Dividing by kOne gives the real value and multiplying brings it back to 1/256 units: an
    // input of 0 becomes 128 under the logistic function and stays 0 under tanh. SFB_ACT_NONE
    // reaches the default and changes nothing.
    switch (activation) {
    case SFB_ACT_LOGISTIC:
        for (double& x : v)
            x = kOne / (1 + std::exp(-x / kOne));
        break;
    case SFB_ACT_TANH:
        for (double& x : v)
            x = kOne * std::tanh(x / kOne);
        break;
    // The slope is in 1/256 units too: with 26, an input of -100 becomes about -10.2, while
    // positive values pass through.
    case SFB_ACT_LEAKY:
        for (double& x : v)
            x = x < 0 ? x * slope / kOne : x;
        break;
    case SFB_ACT_SOFTMAX: {
        // Subtracting the maximum keeps each exponential at or below 1 without changing the
        // ratios. Reading v[0] requires at least one value.
        double m = v[0], s = 0;
        for (double x : v)
            m = std::max(m, x);
        for (double x : v)
            s += std::exp((x - m) / kOne);
        // The runtime divides with truncation.
        for (double& x : v)
            x = std::floor(kOne * std::exp((x - m) / kOne) / s);
        break;
    }
    default:
        break;
    }
    return v;
}

// Both ends of the range can be drawn. Each call advances the shared generator, so adding or
// reordering calls changes all later test data.
std::vector<int16_t> randomValues(std::mt19937& rng, size_t n, int range)
{
    std::uniform_int_distribution<int> d(-range, range);
    std::vector<int16_t> v(n);
    for (int16_t& x : v)
        x = int16_t(d(rng));
    return v;
}

// Allows one unit of 1/256 for the fixed-point activations. The size check comes first because the
// loop indexes both vectors; a failed ASSERT leaves this helper, not the calling test.
void expectNear(const std::vector<int16_t>& got, const std::vector<double>& want, const char* what, int act)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(std::fabs(got[i] - want[i]), 1.0) << what << " activation " << act << " at " << i << ": " << got[i]
                                                    << " vs " << want[i];
}

// Layers take the slope by address, so it needs storage that outlives them.
const int16_t kSlope = 26; // 0.1

} // namespace

TEST(SfbNet, LayersMatchADoublePrecisionReference)
{
    std::mt19937 rng(47);
    for (int act = SFB_ACT_NONE; act <= SFB_ACT_SOFTMAX; ++act) {
        // Softmax is checked on the dense layer's few outputs.
        for (int perChannel = 0; perChannel < 2 && act != SFB_ACT_SOFTMAX; ++perChannel) {
            // Convolution: 2 channels of 7 x 6 to 3 channels of 5 x 4.
            const int ic = 2, oc = 3, w = 7, hgt = 6, k = 3, ow = 5, oh = 4;
            const auto weights = randomValues(rng, size_t(oc * ic * k * k), 90);
            // Offsets come one per output channel, 3 here, or one per output pixel, 3 * 5 * 4 =
            // 60.
            const auto offsets = randomValues(rng, perChannel ? oc : size_t(oc * ow * oh), 200);
            const auto input = randomValues(rng, size_t(ic * w * hgt), 256);
            const SfbConvLayer conv = { SFB_LAYER_CONV, ic, oc, w, hgt, k, weights.data(), offsets.data(), act, &kSlope,
                uint8_t(perChannel) };
            ASSERT_EQ(SfbLayerOpsTable[SFB_LAYER_CONV].validate(&conv), SFB_OK);
            std::vector<int16_t> out(size_t(oc * ow * oh));
            // The convolution gets room for one output plane of 32-bit sums, 5 x 4; the dense and
            // pooling layers below are run without scratch.
            std::vector<int32_t> scratch(size_t(ow * oh));
            SfbShape in = { w, hgt, ic, const_cast<int16_t*>(input.data()) };
            SfbShape os;
            // Only whole kernel positions count: 7 - 3 + 1 = 5 wide and 6 - 3 + 1 = 4 high. The
            // data pointer is attached once the shape is known.
            SfbLayerOpsTable[SFB_LAYER_CONV].outputShape(&conv, &os);
            ASSERT_EQ(os.width, ow);
            ASSERT_EQ(os.height, oh);
            os.data = out.data();
            ASSERT_EQ(SfbLayerOpsTable[SFB_LAYER_CONV].run(&conv, &in, &os, kF, scratch.data()), SFB_OK);
            std::vector<double> want;
            for (int o = 0; o < oc; ++o) {
                for (int y = 0; y < oh; ++y) {
                    for (int x = 0; x < ow; ++x) {
                        // Weights are ordered by output channel, input channel, row and column. A
                        // product of two 1/256 values is in 1/65536 units, so the sum is divided
                        // by 256 before the offset is added.
                        double s = 0;
                        for (int c = 0; c < ic; ++c)
                            for (int r = 0; r < k; ++r)
                                for (int q = 0; q < k; ++q)
                                    s += double(weights[size_t(((o * ic + c) * k + r) * k + q)])
                                        * input[size_t(c * w * hgt + (y + r) * w + x + q)];
                        const int off = perChannel ? offsets[size_t(o)] : offsets[size_t((o * oh + y) * ow + x)];
                        want.push_back(roundHalfAway(s / kOne) + off);
                    }
                }
            }
            expectNear(out, activate(want, act, kSlope), "convolution", act);
        }

        // Dense: 10 inputs, 4 outputs, many times over.
        for (int round = 0; round < 50; ++round) {
            const auto weights = randomValues(rng, 40, 120);
            const auto biases = randomValues(rng, 4, 300);
            const auto input = randomValues(rng, 10, 256);
            const SfbDenseLayer dense = { SFB_LAYER_DENSE, 10, 4, weights.data(), biases.data(), act, &kSlope };
            std::vector<int16_t> out(4);
            SfbShape in = { 1, 10, 1, const_cast<int16_t*>(input.data()) };
            SfbShape os = { 1, 4, 1, out.data() };
            ASSERT_EQ(SfbLayerOpsTable[SFB_LAYER_DENSE].run(&dense, &in, &os, kF, nullptr), SFB_OK);
            std::vector<double> want;
            for (int o = 0; o < 4; ++o) {
                // Unlike the convolution's offset, the bias is scaled up and rounded together with
                // the sum. For a scaled sum of -0.5 and a bias of 1 this gives round(0.5) = 1,
                // where rounding first would give -1 + 1 = 0.
                double s = biases[size_t(o)] * kOne;
                for (int i = 0; i < 10; ++i)
                    s += double(weights[size_t(o * 10 + i)]) * input[size_t(i)];
                want.push_back(roundHalfAway(s / kOne));
            }
            expectNear(out, activate(want, act, kSlope), "dense", act);
        }

        // Pooling: maximum and average, partial windows counted or not.
        for (int type : { SFB_POOL_COPY, SFB_POOL_MAX, SFB_POOL_AVERAGE }) {
            if (act == SFB_ACT_SOFTMAX)
                break;
            for (int floorFlag = 0; floorFlag < 2; ++floorFlag) {
                const int ch = 2, w = 8, hgt = 6, size = 3, stride = 2;
                const auto input = randomValues(rng, size_t(ch * w * hgt), 60);
                const SfbPoolLayer pool = { SFB_LAYER_POOL, ch, w, hgt, size, stride, type, floorFlag, act, &kSlope };
                SfbShape os;
                SfbLayerOpsTable[SFB_LAYER_POOL].outputShape(&pool, &os);
                // With size 3 and stride 2, the whole windows number (8 - 3) / 2 + 1 = 3 across
                // and (6 - 3) / 2 + 1 = 2 down. Without the floor flag a partial window is added
                // in each direction. Copying ignores size and stride.
                const int ow = type == SFB_POOL_COPY ? w : (floorFlag ? 3 : 4);
                const int oh = type == SFB_POOL_COPY ? hgt : (floorFlag ? 2 : 3);
                ASSERT_EQ(os.width, ow) << type << floorFlag;
                ASSERT_EQ(os.height, oh) << type << floorFlag;
                std::vector<int16_t> out(size_t(ch * ow * oh));
                os.data = out.data();
                SfbShape in = { w, hgt, ch, const_cast<int16_t*>(input.data()) };
                ASSERT_EQ(SfbLayerOpsTable[SFB_LAYER_POOL].run(&pool, &in, &os, kF, nullptr), SFB_OK);
                std::vector<double> want;
                for (int c = 0; c < ch; ++c) {
                    for (int y = 0; y < oh; ++y) {
                        for (int x = 0; x < ow; ++x) {
                            if (type == SFB_POOL_COPY) {
                                want.push_back(input[size_t((c * hgt + y) * w + x)]);
                                continue;
                            }
                            // The start value lies below any 16-bit input, so negative maxima
                            // survive. n counts only pixels inside the image: the last partial
                            // window covers columns 6 .. 7 and rows 4 .. 5, so its sum is divided
                            // by 4, not 9, and truncated toward zero.
                            double best = -1e9, sum = 0;
                            int n = 0;
                            for (int yy = y * stride; yy < std::min(y * stride + size, hgt); ++yy)
                                for (int xx = x * stride; xx < std::min(x * stride + size, w); ++xx, ++n) {
                                    const double v = input[size_t((c * hgt + yy) * w + xx)];
                                    best = std::max(best, v);
                                    sum += v;
                                }
                            // The clipped window's divisor is the pixels inside it.
                            want.push_back(type == SFB_POOL_MAX ? best : std::trunc(sum / n));
                        }
                    }
                }
                expectNear(out, activate(want, act, kSlope), "pooling", act);
            }
        }
    }
}

TEST(SfbNet, BuilderRefusals)
{
    static const int16_t w[9] = {}, off[400] = {}, slope = 0;
    // Turns 10 x 10 into 8 x 8, the size that convAfter and pool expect and the 64 inputs of
    // dense64. pool halves it to 4 x 4, the 16 inputs of dense16.
    const SfbConvLayer conv = { SFB_LAYER_CONV, 1, 1, 10, 10, 3, w, off, SFB_ACT_NONE, nullptr, 0 };
    const SfbConvLayer convNoWeights = { SFB_LAYER_CONV, 1, 1, 10, 10, 3, nullptr, off, SFB_ACT_NONE, nullptr, 0 };
    const SfbConvLayer convBigKernel = { SFB_LAYER_CONV, 1, 1, 10, 2, 3, w, off, SFB_ACT_NONE, nullptr, 0 };
    const SfbConvLayer convLeakyNoSlope = { SFB_LAYER_CONV, 1, 1, 10, 10, 3, w, off, SFB_ACT_LEAKY, nullptr, 0 };
    const SfbConvLayer convBadActivation = { SFB_LAYER_CONV, 1, 1, 10, 10, 3, w, off, 5, nullptr, 0 };
    const SfbConvLayer convAfter = { SFB_LAYER_CONV, 1, 1, 8, 8, 3, w, off, SFB_ACT_NONE, nullptr, 0 };
    const SfbConvLayer convWrongShape = { SFB_LAYER_CONV, 1, 1, 9, 8, 3, w, off, SFB_ACT_NONE, nullptr, 0 };
    const SfbPoolLayer pool = { SFB_LAYER_POOL, 1, 8, 8, 2, 2, SFB_POOL_MAX, 0, SFB_ACT_LEAKY, &slope };
    const SfbPoolLayer poolNoStride = { SFB_LAYER_POOL, 1, 8, 8, 2, 0, SFB_POOL_MAX, 0, SFB_ACT_NONE, nullptr };
    const SfbPoolLayer poolBadType = { SFB_LAYER_POOL, 1, 8, 8, 2, 2, 3, 0, SFB_ACT_NONE, nullptr };
    // Accepts exactly the 4 x 4 that pool produces, so its refusal after pool comes from the order
    // of the kinds, not from the shapes. After conv and convAfter the shape is wrong instead,
    // since 8 - 3 + 1 = 6.
    const SfbPoolLayer poolAfterPool = { SFB_LAYER_POOL, 1, 4, 4, 2, 2, SFB_POOL_MAX, 0, SFB_ACT_NONE, nullptr };
    const SfbDenseLayer dense16 = { SFB_LAYER_DENSE, 16, 2, w, off, SFB_ACT_SOFTMAX, nullptr };
    const SfbDenseLayer dense64 = { SFB_LAYER_DENSE, 64, 2, w, off, SFB_ACT_NONE, nullptr };
    const SfbDenseLayer denseNoOutputs = { SFB_LAYER_DENSE, 16, 0, w, off, SFB_ACT_NONE, nullptr };
    // The first integer of a layer is its kind, which is all that is needed to refuse this one.
    const int32_t unknownKind[12] = { 9 };

    // REJECTED is expected where a layer is invalid in itself, MISMATCH where the list is empty,
    // has a null layer or joins layers that cannot follow each other.
    struct Case {
        const char* what;
        std::vector<const void*> layers;
        SfbResult expected;
    } cases[] = {
        { "empty", {}, SFB_ERR_CLASSIFIER_MISMATCH },
        { "no first layer", { nullptr }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "unknown kind", { unknownKind }, SFB_ERR_CLASSIFIER_REJECTED },
        { "no weights", { &convNoWeights }, SFB_ERR_CLASSIFIER_REJECTED },
        { "kernel above height", { &convBigKernel }, SFB_ERR_CLASSIFIER_REJECTED },
        { "leaky without slope", { &convLeakyNoSlope }, SFB_ERR_CLASSIFIER_REJECTED },
        { "activation 5", { &convBadActivation }, SFB_ERR_CLASSIFIER_REJECTED },
        { "pool without stride", { &conv, &poolNoStride }, SFB_ERR_CLASSIFIER_REJECTED },
        { "pool type 3", { &conv, &poolBadType }, SFB_ERR_CLASSIFIER_REJECTED },
        { "dense without outputs", { &conv, &pool, &denseNoOutputs }, SFB_ERR_CLASSIFIER_REJECTED },
        { "shapes differ", { &conv, &convWrongShape }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "pool after pool", { &conv, &pool, &poolAfterPool }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "conv after dense", { &conv, &pool, &dense16, &convAfter }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "dense of the wrong size", { &conv, &dense16 }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "conv, conv, pool, dense", { &conv, &convAfter, &poolAfterPool, &dense16 }, SFB_ERR_CLASSIFIER_MISMATCH },
        { "conv, pool, dense", { &conv, &pool, &dense16 }, SFB_OK },
        { "conv, dense", { &conv, &dense64 }, SFB_OK },
        { "conv, conv", { &conv, &convAfter }, SFB_OK },
    };
    for (const Case& c : cases) {
        const SfbNetDesc desc = { int32_t(c.layers.size()), 8, c.layers.empty() ? nullptr : c.layers.data() };
        CountingAllocator alloc;
        SfbNet* net = nullptr;
        EXPECT_EQ(SfbNetBuild(&desc, alloc.get(), &net), c.expected) << c.what;
        EXPECT_EQ(net != nullptr, c.expected == SFB_OK) << c.what;
        // Also runs for the refused cases, where net is null. The live count then shows that a
        // failed build returned what it had allocated.
        SfbNetRelease(net);
        EXPECT_EQ(alloc.live, 0) << c.what;
    }
    SfbNet* net = nullptr;
    EXPECT_EQ(SfbNetBuild(nullptr, SfbDefaultAllocator(), &net), SFB_ERR_INVALID_ARGUMENT);

    // A network that is not 48 x 48 x 1 to 1 x n x 1 does not run.
    const void* layers[] = { &conv, &pool, &dense16 };
    const SfbNetDesc small = { 3, 8, layers };
    ASSERT_EQ(SfbNetBuild(&small, SfbDefaultAllocator(), &net), SFB_OK);
    int16_t in[100] = {}, out[2];
    // The output count of 2 is right, so it is the 10 x 10 input that makes the run refuse.
    EXPECT_EQ(SfbNetRun(net, in, 2, out), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbNetRun(nullptr, in, 2, out), SFB_ERR_INVALID_ARGUMENT);
    SfbNetRelease(net);

    // The classifier's networks build and run with exactly their outputs;
    // every refused allocation leaves nothing behind.
    for (const SfbNetDesc* d : { &SfbClassifierNet1, &SfbClassifierNet2 }) {
        const int n = d == &SfbClassifierNet1 ? 3 : 2;
        ASSERT_EQ(SfbNetBuild(d, SfbDefaultAllocator(), &net), SFB_OK);
        std::vector<int16_t> patch(48 * 48, 0);
        int16_t outputs[3];
        EXPECT_EQ(SfbNetRun(net, patch.data(), n, outputs), SFB_OK);
        EXPECT_EQ(SfbNetRun(net, patch.data(), n + 1, outputs), SFB_ERR_INVALID_ARGUMENT);
        SfbNetRelease(net);
        // Each round uses a fresh allocator, so refuse is the number of the failing request.
        // Expecting a failure up to 5 means that a build makes at least five requests.
        for (int refuse = 1; refuse <= 5; ++refuse) {
            CountingAllocator alloc;
            alloc.refuseAt = refuse;
            EXPECT_EQ(SfbNetBuild(d, alloc.get(), &net), SFB_ERR_OUT_OF_MEMORY) << refuse;
            EXPECT_EQ(alloc.live, 0);
        }
    }
}

TEST(SfbNet, PercentagesAndClasses)
{
    // Percentages round to nearest: 100 * 100 / 256 is 39.06 and gives 39, 156 gives 60.9 and so
    // 61. On a tie the lower index wins, and if all outputs are zero there is no class.
    struct Case {
        std::vector<int16_t> outputs;
        std::vector<int> percentages;
        int32_t cls;
    } cases[] = {
        { { 256, 0, 0 }, { 100, 0, 0 }, 0 },
        { { 85, 85, 85 }, { 33, 33, 33 }, 0 },
        { { 0, 0, 256 }, { 0, 0, 100 }, 2 },
        { { 0, 0, 0 }, { 0, 0, 0 }, SFB_CLASS_NONE },
        { { 0, 128, 128 }, { 0, 50, 50 }, 1 },
        { { 100, 156 }, { 39, 61 }, 1 },
        { { 128, 128 }, { 50, 50 }, 0 },
    };
    for (const Case& c : cases) {
        uint8_t p[3];
        EXPECT_EQ(SfbClassifierChooseClass(c.outputs.data(), int32_t(c.outputs.size()), p), c.cls);
        for (size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(p[i], c.percentages[i]) << i;
    }
    // Softmax of one large and two small values gives 256, 0, 0.
    int16_t v[3] = { 3000, -3000, -3000 };
    // The two small terms must vanish completely: the division truncates, so the slightest
    // addition to the divisor would turn 256 into 255.
    SfbLayerActivate(v, 3, SFB_ACT_SOFTMAX, nullptr, 8);
    EXPECT_EQ(v[0], 256);
    EXPECT_EQ(v[1], 0);
    int16_t equal[3] = { 7, 7, 7 };
    SfbLayerActivate(equal, 3, SFB_ACT_SOFTMAX, nullptr, 8);
    // 256 / 3 is 85.33, truncated to 85, so the outputs may add up to 255 instead of 256.
    EXPECT_EQ(equal[0], 85);
    EXPECT_EQ(equal[2], 85);
}
