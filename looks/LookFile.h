#pragma once
// One "localize.xml" file: the look groups it describes, in document order.
// The groups are created without a Qt parent and are not deleted by the
// file record. GUI thread only.

#include <QList>
#include <QString>

class LookGroup;

class LookFile {
public:
    LookFile() = default;

    // Never null. An unreadable file gives no groups; malformed XML stops
    // the reading and keeps what was read. The relative folder of its looks
    // is the file's folder relative to baseFolder.
    static LookFile* fromFile(const QString& path, const QString& baseFolder, const QString& prefix);
    // Writes the groups; false when the file cannot be opened.
    bool save(const QString& path) const;

    QList<LookGroup*> groups() const { return m_groups; }
    void setGroups(const QList<LookGroup*>& groups) { m_groups = groups; }
    QString filePath() const { return m_filePath; }

private:
    QList<LookGroup*> m_groups;
    QString m_filePath;
};
