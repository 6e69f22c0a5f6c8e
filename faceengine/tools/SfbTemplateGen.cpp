// Draws the built-in template masks, LZW-encodes them and writes the
// source file that holds the engine's five template sets.

#include <cstdio>
#include <string>

#include "SfbLzwEncode.h"
#include "SfbTemplateShapes.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.cpp\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    static const char* const setNames[sfbtemplates::SetCount] = { "SfbCatchlightTemplateSet", "SfbEyeTemplateSetA",
        "SfbEyelinerTemplateSet", "SfbEyeTemplateSetB", "SfbEyeCircleTemplateSet" };
    std::fprintf(out, "// Written by sfb_template_gen; do not edit.\n#include \"SfbTemplates.h\"\n\nnamespace {\n");
    for (int set = 0; set < sfbtemplates::SetCount; ++set) {
        for (int entry = 0; entry < sfbtemplates::EntryCount(set); ++entry) {
            const auto drawn = sfbtemplates::Draw(set, entry);
            const auto blob = sfbtemplates::TemplateBlob(sfbtemplates::LzwEncode(sfbtemplates::Payload(drawn)));
            std::fprintf(out, "alignas(4) const uint8_t kBlob%d_%d[%zu] = {", set, entry, blob.size());
            for (size_t i = 0; i < blob.size(); ++i)
                std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", unsigned(blob[i]));
            std::fprintf(out, "\n};\n");
        }
    }
    std::fprintf(out, "} // namespace\n\n");
    for (int set = 0; set < sfbtemplates::SetCount; ++set) {
        std::fprintf(out, "const SfbTemplateEntry %s[%d] = {", setNames[set], sfbtemplates::EntryCount(set));
        for (int entry = 0; entry < sfbtemplates::EntryCount(set); ++entry)
            std::fprintf(out, " kBlob%d_%d,", set, entry);
        std::fprintf(out, " };\n");
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
