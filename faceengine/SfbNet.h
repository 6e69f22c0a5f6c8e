#pragma once
// The face classifier's fixed-point network runtime: static descriptors of
// convolution, pooling and dense layers, the builder that checks them and
// sizes the buffers, and the run.
//
// Every value is int16 with f fraction bits (weights, offsets, biases and
// slopes too); sums are 32-bit and every stored result keeps its low 16
// bits (values wrap, they do not saturate). Activations are stored channel
// after channel, each channel a plane row after row. A built network owns
// two buffers used in turn and a scratch plane, so a run allocates nothing.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbRecords.h"

enum SfbLayerKind : int32_t {
    SFB_LAYER_CONV = 1,
    SFB_LAYER_POOL = 2,
    SFB_LAYER_DENSE = 3,
    SFB_LAYER_END = 4, // ends a follower list
};

enum SfbActivation : int32_t {
    SFB_ACT_NONE = 0,
    SFB_ACT_LOGISTIC = 1,
    SFB_ACT_TANH = 2,
    SFB_ACT_LEAKY = 3, // negative values times the int16 slope
    SFB_ACT_SOFTMAX = 4,
};

enum SfbPoolType : int32_t {
    SFB_POOL_COPY = 0,
    SFB_POOL_MAX = 1,
    SFB_POOL_AVERAGE = 2, // a clipped window is divided by the pixels inside it
};

struct SfbConvLayer {
    int32_t kind; // SFB_LAYER_CONV
    int32_t inputChannels;
    int32_t outputChannels;
    int32_t inputWidth;
    int32_t inputHeight;
    int32_t kernelSize; // square
    const int16_t* weights; // output channel, input channel, kernel row, kernel column
    const int16_t* offsets; // per output element (channel, row, column), or per channel
    int32_t activation;
    const int16_t* activationParameter;
    uint8_t perChannelOffsets;
};

struct SfbPoolLayer {
    int32_t kind; // SFB_LAYER_POOL
    int32_t channels;
    int32_t inputWidth;
    int32_t inputHeight;
    int32_t windowSize;
    int32_t stride;
    int32_t type; // SfbPoolType
    int32_t floorFlag; // 0: a partial window at the right or bottom edge gives one more output
    int32_t activation;
    const int16_t* activationParameter;
};

struct SfbDenseLayer {
    int32_t kind; // SFB_LAYER_DENSE
    int32_t inputs;
    int64_t outputs;
    const int16_t* weights; // output, input
    const int16_t* biases;
    int32_t activation;
    const int16_t* activationParameter;
};

struct SfbNetDesc {
    int32_t layerCount;
    int32_t fractionBits;
    const void* const* layers; // each record starts with its kind
};

struct SfbShape {
    int32_t width;
    int32_t height;
    int32_t channels;
    int16_t* data;
};

struct SfbLayerOps {
    SfbResult (*validate)(const void* layer); // 0 or -101
    const int32_t* (*followers)(); // kinds that may follow, ended by SFB_LAYER_END
    void (*inputShape)(const void* layer, SfbShape* shape);
    void (*outputShape)(const void* layer, SfbShape* shape);
    SfbResult (*run)(const void* layer, const SfbShape* input, SfbShape* output, int32_t fractionBits,
        int32_t* scratch);
};

// Indexed by kind; entry 0 is empty.
extern const SfbLayerOps SfbLayerOpsTable[4];

struct SfbNet {
    const SfbNetDesc* desc;
    SfbAllocator* allocator;
    SfbShape* shapes; // layerCount + 1: the input, then each layer's output
    int16_t* buffers[2]; // shape j (1 .. layerCount - 1) uses buffer j % 2
    int32_t* scratch;
};

// 0; -4 for a null argument; -102 for a network without layers or whose
// layers do not fit together; -101 for an invalid record; -3 without
// memory (nothing left allocated).
SfbResult SfbNetBuild(const SfbNetDesc* desc, SfbAllocator* allocator, SfbNet** out);
void SfbNetRelease(SfbNet* net);

// Runs the network on a 48 x 48 x 1 input into n outputs: 0, or -4 for no
// network, another input shape or an output shape other than 1 x n x 1.
SfbResult SfbNetRun(SfbNet* net, const int16_t* input, int32_t n, int16_t* output);

// The activation of count values with f fraction bits, in place.
void SfbLayerActivate(int16_t* values, int64_t count, int32_t activation, const int16_t* parameter,
    int32_t fractionBits);

// s / 2^f rounded to nearest, halves away from zero, on 32-bit values.
inline int32_t SfbNetRound(int32_t s, int32_t f)
{
    return (((s + (s >> 31)) >> (f - 1)) + 1) >> 1;
}
