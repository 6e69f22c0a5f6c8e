#pragma once
// A named group of looks: one folder of the looks catalogue, or the
// favourites group of the looks browser, which holds copies of looks.
//
// Owns its looks: removeLook deletes the look it removes, and the group
// deletes the looks it still holds when it is destroyed. GUI thread only;
// signals reach listeners directly, lookRemoved before the look is
// deleted.

#include "ExpandableGroup.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QString>

#include "Look.h"

class QXmlStreamReader;
class QXmlStreamWriter;

class LookGroup : public ExpandableGroup {
    Q_OBJECT
public:
    explicit LookGroup(QObject* parent = nullptr);
    // The name is stored under "user".
    LookGroup(const QString& name, QObject* parent);
    ~LookGroup() override;

    // The same lookup as Look::name.
    QString name(const QString& language) const override;
    QMap<QString, QString> names() const { return m_names; }
    void setNames(const QMap<QString, QString>& names) { m_names = names; }
    QList<Look*> looks() const { return m_looks; }

    // Takes the look (no test for duplicates), makes this group its group
    // and emits lookAdded.
    void appendLook(Look* look);
    // The look of role Qt::UserRole + 1 of the index: when this group holds
    // it, removes its first entry, emits lookRemoved(index) and deletes it;
    // otherwise nothing.
    void removeLook(const QModelIndex& index);

    // Reads a "group" element up to its end tag into a new group without
    // parent: "names" and "look" children, anything else skipped. The three
    // texts go to Look::fromXml.
    static LookGroup* fromXml(QXmlStreamReader& reader, const QString& baseFolder,
        const QString& relativeFolder, const QString& prefix);
    void readNames(QXmlStreamReader& reader);
    // The group of a folder of cube files: named by the relative folder
    // without its first component, one look per "*.cube" file (suffix in
    // any case) in listing order.
    static LookGroup* fromPath(const QString& baseFolder, const QString& relativeFolder, const QString& prefix);
    void toXml(QXmlStreamWriter& writer) const;
    void writeNames(QXmlStreamWriter& writer) const;

signals:
    void lookAdded(Look* look);
    void lookRemoved(QModelIndex index);

private:
    QMap<QString, QString> m_names;
    QList<Look*> m_looks;
};
