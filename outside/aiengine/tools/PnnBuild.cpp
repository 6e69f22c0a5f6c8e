// pnn-build: writes a .pnn model file from its text source.
//   pnn-build <source.txt> <out.pnn> [--uid N] [--input N] [--corrupt]
// --uid and --input replace the source's values (test models of other uids
// and sizes); --corrupt changes one byte after the digest was taken.
//
// Source lines (# starts a comment):
//   kind K | uid U | input N | resize 0/1 | square 0/1
//   features SET VERSION
//   norm COUNT            mean 0, scale 1 for COUNT features
//   mean I V | scale I V  one feature's normalisation
//   weights CLASSES FEATURES   all weights 0
//   w CLASS FEATURE V | bias CLASS V
//   labels L...
//   thresholds V...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Pnn.h"

namespace {

bool fail(const std::string& source, int line, const std::string& why)
{
    std::cerr << source << ":" << line << ": " << why << "\n";
    return false;
}

// Applies the lines in order and stops at the first bad one, leaving `m` partly filled. Order
// matters: norm must come before mean and scale, and weights before w and bias, since those lines
// are checked against sizes set earlier.
bool parseSource(const std::string& path, pnn::Model* m)
{
    std::ifstream in(path);
    if (!in)
        return fail(path, 0, "cannot be read");
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // A comment may follow values: "uid 7 # test" is read as "uid 7".
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream line(text);
        std::string key;
        // Blank and comment-only lines hold no key and are skipped, though still counted in
        // lineNo.
        if (!(line >> key))
            continue;
        bool ok = true;
        if (key == "kind") {
            int v;
            ok = bool(line >> v);
            m->kind = uint16_t(v);
        } else if (key == "uid") {
            ok = bool(line >> m->uid);
        } else if (key == "input") {
            ok = bool(line >> m->inputSize);
        } else if (key == "resize" || key == "square") {
            int v;
            ok = bool(line >> v);
            (key == "resize" ? m->resize : m->square) = v != 0;
        } else if (key == "features") {
            ok = bool(line >> m->featureSet >> m->featureVersion);
            m->hasFeatures = true;
        } else if (key == "norm") {
            size_t n;
            // The count is checked before anything is allocated.
            ok = bool(line >> n) && n <= pnn::kMaxFeatures;
            if (ok) {
                m->mean.assign(n, 0.f);
                m->scale.assign(n, 1.f);
            }
        } else if (key == "mean" || key == "scale") {
            size_t i;
            float v;
            // Both vectors get their length from norm, so the size of mean bounds scale too.
            // Before norm it is 0 and every index is refused.
            ok = bool(line >> i >> v) && i < m->mean.size();
            if (ok)
                (key == "mean" ? m->mean : m->scale)[i] = v;
        } else if (key == "weights") {
            // Each class gets a row of features + 1 floats, its bias last. With 5 classes and 3
            // features that is 20 floats, and the bias of class 1 is at 1 * 4 + 3 = 7.
            ok = bool(line >> m->classes >> m->features) && m->classes <= pnn::kMaxClasses
                && m->features <= pnn::kMaxFeatures;
            if (ok)
                m->weights.assign(size_t(m->classes) * (m->features + 1), 0.f);
        } else if (key == "w") {
            uint32_t c, i;
            float v;
            // The strict bound on i keeps a w line from overwriting the bias slot at the row's
            // end.
            ok = bool(line >> c >> i >> v) && c < m->classes && i < m->features;
            if (ok)
                m->weights[size_t(c) * (m->features + 1) + i] = v;
        } else if (key == "bias") {
            uint32_t c;
            float v;
            ok = bool(line >> c >> v) && c < m->classes;
            if (ok)
                m->weights[size_t(c) * (m->features + 1) + m->features] = v;
        } else if (key == "labels") {
            // Values are appended, so a second labels line extends the first.
            int32_t v;
            while (line >> v)
                m->labels.push_back(v);
        } else if (key == "thresholds") {
            float v;
            while (line >> v)
                m->thresholds.push_back(v);
        } else {
            return fail(path, lineNo, "unknown key " + key);
        }
        if (!ok)
            return fail(path, lineNo, "bad values for " + key);
    }
    return true;
}

} // namespace

// Returns 2 for bad arguments, 1 when reading, checking or writing fails, and 0 on success.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: pnn-build <source.txt> <out.pnn> [--uid N] [--input N] [--corrupt]\n";
        return 2;
    }
    pnn::Model model;
    if (!parseSource(argv[1], &model))
        return 1;
    bool corrupt = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--corrupt") {
            corrupt = true;
        } else if ((arg == "--uid" || arg == "--input") && i + 1 < argc) {
            (arg == "--uid" ? model.uid : model.inputSize) = std::stoi(argv[++i]);
        } else {
            // Also reached when --uid or --input comes last, without its value.
            std::cerr << "pnn-build: unknown argument " << arg << "\n";
            return 2;
        }
    }
    std::vector<uint8_t> bytes = pnn::serialise(model);
    pnn::Model check;
    // Reads the bytes back before any corruption, so a model that parse refuses is never written.
    if (!pnn::parse(bytes.data(), bytes.size(), &check)) {
        std::cerr << argv[1] << ": the model does not form a valid file\n";
        return 1;
    }
    // XOR with a nonzero value always changes the byte: 0x00 becomes 0x5A, and 0x5A becomes 0x00.
    if (corrupt)
        bytes[pnn::kHeaderSize + 9] ^= 0x5A;
    const std::string out = argv[2];
    const std::string tmp = out + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    // fclose is checked too, because buffered bytes may reach the disk only then.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::cerr << out << ": cannot be written\n";
        return 1;
    }
    // The output name appears only once the whole file is written, so a failed write leaves an
    // earlier output untouched.
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::cerr << out << ": cannot be written\n";
        return 1;
    }
    return 0;
}
