// The two classifier networks: the same seven layers over the constant
// weight blocks, which differ only in the dense layer's outputs.

#include "SfbClassifier.h"

// The static_asserts below tie both block lengths to the offsets, so a changed part size stops the
// build.
extern const int16_t SfbClassifierNet1Block[81142];
extern const int16_t SfbClassifierNet2Block[79541];

namespace {

// Offsets of each part within a block, in int16 values.
constexpr int kW1 = 0, kO1 = kW1 + 144, kS2 = kO1 + 33856;
// The part after each convolution's weights holds one value per output position, not one per
// channel: 16 x 32 x 3 x 3 = 4608 weights, then 32 x 21 x 21 = 14112 values.
constexpr int kW3 = kS2 + 1, kO3 = kW3 + 4608, kS4 = kO3 + 14112;
constexpr int kW5 = kS4 + 1, kO5 = kW5 + 18432, kS6 = kO5 + 5184;
constexpr int kW7 = kS6 + 1;
static_assert(kW7 + 4800 + 3 == 81142, "network 1 block");
static_assert(kW7 + 3200 + 2 == 79541, "network 2 block");

// Each 3 x 3 convolution trims two from the side and each pooling halves it, rounding up: 48, 46,
// 23, 21, 11, 9, 5. The 64 x 5 x 5 values left are the 1600 inputs of dense7.
#define SFB_FEATURE_LAYERS(block)                                                                                      \
    const SfbConvLayer conv1 = { SFB_LAYER_CONV, 1, 16, 48, 48, 3, block + kW1, block + kO1, SFB_ACT_NONE, nullptr, 0 }; \
    const SfbPoolLayer pool2 = { SFB_LAYER_POOL, 16, 46, 46, 2, 2, SFB_POOL_MAX, 0, SFB_ACT_LEAKY, block + kS2 };       \
    const SfbConvLayer conv3 = { SFB_LAYER_CONV, 16, 32, 23, 23, 3, block + kW3, block + kO3, SFB_ACT_NONE, nullptr, 0 }; \
    const SfbPoolLayer pool4 = { SFB_LAYER_POOL, 32, 21, 21, 2, 2, SFB_POOL_MAX, 0, SFB_ACT_LEAKY, block + kS4 };       \
    const SfbConvLayer conv5 = { SFB_LAYER_CONV, 32, 64, 11, 11, 3, block + kW5, block + kO5, SFB_ACT_NONE, nullptr, 0 }; \
    const SfbPoolLayer pool6 = { SFB_LAYER_POOL, 64, 9, 9, 2, 2, SFB_POOL_MAX, 0, SFB_ACT_LEAKY, block + kS6 };

namespace net1 {
SFB_FEATURE_LAYERS(SfbClassifierNet1Block)
const SfbDenseLayer dense7 = { SFB_LAYER_DENSE, 1600, 3, SfbClassifierNet1Block + kW7,
    SfbClassifierNet1Block + kW7 + 4800, SFB_ACT_SOFTMAX, nullptr };
// The records have different types behind void pointers, so the SFB_LAYER_ tag that opens each one
// tells them apart. The order matters, since each layer's output size is the next one's input
// size.
const void* const layers[] = { &conv1, &pool2, &conv3, &pool4, &conv5, &pool6, &dense7 };
} // namespace net1

namespace net2 {
SFB_FEATURE_LAYERS(SfbClassifierNet2Block)
const SfbDenseLayer dense7 = { SFB_LAYER_DENSE, 1600, 2, SfbClassifierNet2Block + kW7,
    SfbClassifierNet2Block + kW7 + 3200, SFB_ACT_SOFTMAX, nullptr };
const void* const layers[] = { &conv1, &pool2, &conv3, &pool4, &conv5, &pool6, &dense7 };
} // namespace net2

#undef SFB_FEATURE_LAYERS

} // namespace

const SfbNetDesc SfbClassifierNet1 = { 7, 8, net1::layers };
const SfbNetDesc SfbClassifierNet2 = { 7, 8, net2::layers };
