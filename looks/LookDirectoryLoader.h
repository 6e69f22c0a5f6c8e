#pragma once
// Walks one look tree: a folder with "localize.xml" is described by that
// file, any other folder holding .cube files becomes one look group. Every
// look's GUID is the MD5 of prefix + its folder relative to the folder
// that contains the tree + "/" + file name, so it does not depend on where
// the tree lies.
//
// The records it creates outlive the loader; it deletes none of them. GUI
// thread only.

#include <QList>
#include <QString>

class LookFile;
class LookGroup;

class LookDirectoryLoader {
public:
    // An empty root is the looks folder.
    explicit LookDirectoryLoader(const QString& rootFolder);

    // Appends what the tree holds; a missing root adds nothing.
    void load(const QString& prefix);

    QList<LookFile*> files() const { return m_files; }
    // Every localize.xml group, file by file, then the folder groups.
    QList<LookGroup*> groups() const;

    // 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8.
    static QString calculateGuid(const QString& text);
    // The GUID of the look with this GUID text: the identifier a built-in
    // sky or foliage look goes by, else calculateGuid.
    static QString guidOfText(const QString& text);
    // The GUID a built-in look goes by for one read from a file (its own or
    // the digest of its path); any other GUID unchanged.
    static QString canonicalGuid(const QString& guid);
    // Whether the folder itself holds a visible file with the suffix
    // "cube" (case-sensitive).
    static bool containsCubes(const QString& folder);

private:
    void loadFolder(const QString& folder, const QString& baseFolder, const QString& relativeFolder,
        const QString& prefix);

    QString m_rootFolder;
    QList<LookFile*> m_files;
    QList<LookGroup*> m_folderGroups;
};
