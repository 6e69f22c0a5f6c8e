#pragma once
// Catalogue and cache of the looks (3D lookup tables) that parameter sets
// name by identifier. The built-in catalogue covers <bin>/lut, the user
// catalogue <look folder>/Input and <look folder>/Output; a table is found
// at root/sub-folder/group/name.cube and identified by the MD5 text of its
// path relative to the root. The built-in root's manifest adds fixed
// identifiers for some of its files.
//
// A table is read on first use and kept until DestroyLuts or destruction;
// the contexts handed out belong to the catalogue. Every operation may be
// called from several threads at once.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QMap>
#include <QString>

#include "VXMParams.h"

struct LutContext;
class ParametersPCStack;

// The core's skin-tone helper: identifier text of the look for a skin
// type, and two strengths.
typedef const char* (*SkinToneLookFn)(int type, int* lutStrength, int* exposureStrength);

class LookCatalogue {
public:
    LookCatalogue(const QString& binFolder, const QString& lookFolder);
    ~LookCatalogue();

    LookCatalogue(const LookCatalogue&) = delete;
    LookCatalogue& operator=(const LookCatalogue&) = delete;

    // Rebuilds one catalogue from disk; true when it found a table.
    bool fillMapLutPaths(bool builtIn);
    // Identifiers of the user catalogue in ascending order; fills it first
    // when it is empty.
    std::vector<std::string> GetListOfLuts();

    // "Input" for true, "Output" for false.
    static QString getLutRootFolder(bool input);
    QString getLutFolder(bool input) const;
    static std::string stringFromGuid(const VXM_GUID& guid);

    // The loaded table of an identifier, or null when it is unknown, its
    // file is missing or unreadable.
    LutContext* getLutWithGuid(const VXM_GUID* guid, bool builtIn);
    LutContext* getLut(const std::string& identifier, bool builtIn);

    // Takes ownership of a loaded table under the identifier.
    void cacheLut(LutContext* context, const std::string& identifier);
    // Frees every cached table; contexts handed out before become invalid.
    void DestroyLuts();

    // Sets the 19 look slots of every layer of the stack from its switches
    // and identifiers; skinTone may be null (no skin-tone look).
    void fillLutContextsInParams(ParametersPCStack* stack, SkinToneLookFn skinTone);

    QString builtInRoot() const { return m_builtInRoot; }
    QString userRoot() const { return m_userRoot; }

private:
    bool fillLocked(bool builtIn);
    void readManifestLocked();
    LutContext* getLutLocked(const std::string& identifier, bool builtIn);

    const QString m_builtInRoot;
    const QString m_userRoot;
    std::mutex m_lock; // guards both catalogues and the cache
    QMap<QString, QString> m_mapLutPaths; // identifier -> relative path, user looks
    QMap<QString, QString> m_mapLutPathsBuiltIn;
    std::vector<std::pair<std::string, LutContext*>> m_luts;
};
