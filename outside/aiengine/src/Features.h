#pragma once
// What the engines measure in a picture: the scene features, the faces and
// the skin tone of the largest face.

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace aiengine {

// Feature set 1, version 4; README.md lists the entries.
const uint32_t kFeatureSet = 1;
const uint32_t kFeatureVersion = 4;
const int kFeatureCount = 117;

enum FeatureIndex {
    FMeanL = 0,
    FMeanA,
    FMeanB,
    FSpreadL,
    FSpreadA,
    FSpreadB,
    FColourfulness,
    FHue0, // eight hue bins of the coloured pixels, 45 degrees each from red
    FNeutral = FHue0 + 8,
    FBand0, // three bands of five: L, a, b, chroma, edge density
    FGradient = FBand0 + 15,
    FOrientation0, // four orientation bins: horizontal, rising, vertical, falling edges
    FP5 = FOrientation0 + 4,
    FP50,
    FP95,
    FDarkShare,
    FBrightPoints,
    FFaceCount,
    FFaceShare,
    FFaceX,
    FFaceY,
    FCatFaces,
    FSkinShare,
    FCentreL, // the middle quarter of the picture less the rest
    FCentreChroma,
    FCentreEdges,
    FCentreWarm, // share of strongly coloured red to yellow pixels in the middle
    FSaturated, // share of pixels with a strong colour
    FHueConcentration, // the largest hue bin's share of the coloured pixels
    FFineTexture, // gradient energy at 256 pixels over that at 64
    FCoarseGradient, // gradient energy at 64 pixels
    FStraightness, // horizontal and vertical edges at 64 pixels over all their edges
    FTopBlue, // share of sky-blue pixels in the top band
    FGreenShare, // share of strongly green pixels
    FRowSpread, // lightness variance within the rows over all of it (low for layered scenes)
    FColumnSpread, // lightness variance within the columns over all of it
    FCentreColours, // how far the colours of the middle quarter lie from those of the rest
    // Colour layout: mean L*, a*, b* of a 3 x 3 grid, row by row, the two
    // side columns together (a mirror keeps them), then the middle column.
    FLayout0,
    // Local binary patterns (8 neighbours, rotation-invariant uniform: the
    // number of brighter neighbours 0 to 8, then the rest) at 256 and at 64 pixels.
    FLbp0 = FLayout0 + 18,
    FCoarseLbp0 = FLbp0 + 10,
    // Edge orientations in the 3 x 3 grid: the gradient strength of a cell's
    // horizontal, vertical and slanted edges over its pixels, row by row,
    // sides then middle.
    FEdgeGrid0 = FCoarseLbp0 + 10,
    FEnd = FEdgeGrid0 + 18,
};
static_assert(FEnd == kFeatureCount, "feature count");

// A checked 8-bit red, green, blue copy of an engine's input; empty when the
// arguments do not describe a picture.
cv::Mat rgbFromInput(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha);

// Every place where the quick face search saw something like a face, in
// the measured picture; searched is false without that search.
struct FaceProposals {
    bool searched = false;
    std::vector<cv::Rect> places;
};

struct Measurement {
    std::vector<float> features; // kFeatureCount entries
    std::vector<cv::Rect> faces; // in the measured picture, largest first
    FaceProposals proposals; // of the face search, for the finer one
    cv::Size size;
    float chromaShare = 0; // share of pixels with a noticeable colour
    float meanChroma = 0;
    float borderL = 0; // around the faces
    float borderChroma = 0;
    float meanRgb[3] = { 0, 0, 0 };
    float bottomL = 0, bottomB = 0, bottomChroma = 0;
};

// Measures an 8-bit RGB picture; the cat-face entry is left 0 (the search is
// costly and asked for only where it decides).
Measurement measure(const cv::Mat& rgb);

// Starts filling OpenCV's Lab tables on a thread of their own; measure waits
// for them.
void startLabTables();

// Frontal faces that look like faces (eyes or skin inside, or confirmed by
// dlib's detector with skin inside), largest first.
// proposals, when given, receives the places of the quick search.
std::vector<cv::Rect> findFaces(const cv::Mat& rgb, FaceProposals* proposals = nullptr);
// The faces large enough for a portrait, whose skin tone is read: a side of
// at least kPortraitFaceShare of the picture's short side (smaller ones count
// towards a group only). The scene engine and its skin-tone companion both
// keep these.
const float kPortraitFaceShare = 0.07f;
std::vector<cv::Rect> portraitFaces(const std::vector<cv::Rect>& faces, const cv::Size& picture);
// Called before each check of a place by dlib's detector with the place's
// centre and size in the picture checked; what it throws fails that check
// (for tests; null otherwise).
extern void (*faceCheckHook)(double cx, double cy, double side);
// Upper bodies and full bodies of people in an 8-bit RGB picture (costly:
// asked for only where it decides).
int countBodies(const cv::Mat& rgb);
// Frontal faces down to small ones (with skin inside; costly: asked for only
// where it decides). With the face search's proposals, only around every
// place its quick cascade answered; on the whole picture without.
int countSmallFaces(const cv::Mat& rgb, const FaceProposals* proposals = nullptr);
// Faces that dlib's frontal detector finds around the head-sized patches
// of skin, each patch's neighbourhood enlarged to the detector's own scale
// (costly: asked for only where it decides).
int countSkinPatchFaces(const cv::Mat& rgb);
// Frontal cat faces in an 8-bit RGB picture.
int countCatFaces(const cv::Mat& rgb);

// The skin-tone type 0 (palest) to 11 of the largest face, or -1 when its
// skin cannot be sampled. ita receives the angle in degrees.
int skinType(const cv::Mat& rgb, const std::vector<cv::Rect>& faces, const std::vector<float>& thresholds,
    float* ita = nullptr);

// The usual individual-typology-angle bands, each split in two.
std::vector<float> defaultSkinThresholds();

} // namespace aiengine
