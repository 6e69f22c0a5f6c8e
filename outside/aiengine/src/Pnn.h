#pragma once
// The .pnn model file: reading (bounds-checked, for files anyone may have
// written) and writing (for pnn-build). The layout is in README.md.

#include <cstdint>
#include <string>
#include <vector>

namespace pnn {

const uint32_t kMagic = 0x314E4E50; // "PNN1" little-endian
const uint16_t kFormatVersion = 1;
const size_t kMaxFileSize = 4u << 20;
const size_t kHeaderSize = 24;
const uint32_t kMaxSections = 16;
const uint32_t kMaxFeatures = 256;
const uint32_t kMaxClasses = 32;
const uint32_t kMaxThresholds = 64;

enum Kind : uint16_t {
    KindNoScene = 1,
    KindScene = 4,
    KindSkintone = 5,
    KindColour = 6,
    KindDynamic = 7,
};

// Section tags, four characters little-endian.
const uint32_t kTagFeatures = 0x54414546; // "FEAT"
const uint32_t kTagNorm = 0x4D524F4E; // "NORM"
const uint32_t kTagWeights = 0x54484757; // "WGHT"
const uint32_t kTagLabels = 0x4C42414C; // "LABL"
const uint32_t kTagThresholds = 0x53524854; // "THRS"

struct Model {
    uint16_t kind = 0;
    int32_t uid = 0;
    int32_t inputSize = 0;
    bool resize = false;
    bool square = false;

    bool hasFeatures = false;
    uint32_t featureSet = 0;
    uint32_t featureVersion = 0;
    std::vector<float> mean; // NORM: per feature
    std::vector<float> scale; // NORM: per feature (1 / spread)
    uint32_t classes = 0; // WGHT
    uint32_t features = 0; // WGHT
    std::vector<float> weights; // classes rows of features + 1 (bias last)
    std::vector<int32_t> labels; // LABL
    std::vector<float> thresholds; // THRS
};

uint32_t crc32(const uint8_t* data, size_t size);

// Parses a whole file's bytes; false for anything out of form.
bool parse(const uint8_t* data, size_t size, Model* out);
// Reads and parses a file; false when it cannot be read or is out of form.
bool load(const std::string& path, Model* out);
// The file's bytes (with its digest).
std::vector<uint8_t> serialise(const Model& model);

} // namespace pnn
