#pragma once
// The sky and foliage looks of the bin folder's "lut" folder and the one
// identifier each goes by: the engine host resolves it, the built-in presets
// and default parameters name it, and the colour and graduated-filter
// panels key their look pickers by it. Looks that parameter sets have
// always named by a fixed identifier keep that one; every other look goes
// by the MD5 digest of its path, the looks loader's rule. Files written
// before kept the digest of the path for the looks with a fixed identifier
// too; readers take that as the same look.

#include <cstring>

struct BuiltinLookId {
    const char* path; // relative to the "lut" folder, "/" separated
    const char* id; // 32 lower-case hexadecimal digits
    const char* pathDigest; // MD5 of path (the same as id when the look has no fixed identifier)
};

inline constexpr BuiltinLookId kBuiltinLookIds[] = {
    { "sky/Royal.cube", "b4e31bf8b40b3aea78fc97b40f35e222", "b4e31bf8b40b3aea78fc97b40f35e222" },
    { "sky/Cerulean.cube", "9b898c586addc5d7f27a03b2790523f4", "0069828d273f98dd106a972cc0ed775f" },
    { "sky/Aquamarine.cube", "131826a65b3263277356b0176b38023f", "131826a65b3263277356b0176b38023f" },
    { "sky/NightEnhance.cube", "7faebb5e779d97eb06e8e384464aff46", "7faebb5e779d97eb06e8e384464aff46" },
    { "sky/NightSky.cube", "43032bff8536a0a945d6c1a12b50a407", "43032bff8536a0a945d6c1a12b50a407" },
    { "sky/Sunset.cube", "adaf537508d0c0f604e798a8d005799a", "adaf537508d0c0f604e798a8d005799a" },
    { "foliage/green/MaxGreen.cube", "7215dd55be396c262099798f7d37f084", "f4b7bdb422b1f984eee257e84ded587b" },
    { "foliage/green/Goldenrod.cube", "a150dd7b4dd12da3fa540df95dde938f", "bf385ef03add92bcfa89cf5c768d815b" },
    { "foliage/green/Evergreen.cube", "acbcb87325e4eeab427daab1ddb6bda3", "cd494b71720267a74be9af493e5a9cb5" },
    { "foliage/green/TropicalJungle.cube", "ee3261bdffe57e6e509148522680a095", "ee3261bdffe57e6e509148522680a095" },
    { "foliage/green/ForestGreen.cube", "2d0e9ef33dbd5d9bf56e369efa8ff8ab", "2d0e9ef33dbd5d9bf56e369efa8ff8ab" },
    { "foliage/brown/Mahogany.cube", "3744791c56eec22e8ef2fda2f292a038", "3744791c56eec22e8ef2fda2f292a038" },
    { "foliage/brown/BurntSienna.cube", "1d7e250fe808aa885b06975849b8009b", "1d7e250fe808aa885b06975849b8009b" },
    { "foliage/brown/Sepia.cube", "7744e0229bf866b081db5eb5ebdeee68", "7744e0229bf866b081db5eb5ebdeee68" },
    { "foliage/brown/Clay.cube", "c38430dc8256b608db843e07b649dd98", "760d8b8c1a2786b9d6f7a128346e4818" },
    { "foliage/brown/Autumn.cube", "a5dc5b180d3e730407cdf780dd7e3a8c", "aca0795dc4df5bef3de100265de1902d" },
};

// The identifier of the built-in look at path, or null for any other path.
inline const char* builtinLookIdOfPath(const char* path)
{
    for (const BuiltinLookId& look : kBuiltinLookIds)
        if (path && std::strcmp(look.path, path) == 0)
            return look.id;
    return nullptr;
}

// The identifier a built-in look goes by for an identifier read from a
// file (its own or the digest of its path); id itself for anything else.
inline const char* canonicalBuiltinLookId(const char* id)
{
    for (const BuiltinLookId& look : kBuiltinLookIds)
        if (id && std::strcmp(look.pathDigest, id) == 0)
            return look.id;
    return id;
}
