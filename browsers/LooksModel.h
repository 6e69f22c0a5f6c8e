#pragma once
// The item model of the look groups: one top-level row per group, one child
// row per look, each row holding its name (display, tool tip and
// Qt::UserRole) and its LookGroup* or Look* (Qt::UserRole + 1). Follows the
// looks added to and removed from the groups shown. The model owns neither
// groups nor looks. GUI thread only.

#include <QList>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QString>

class Look;
class LookGroup;

class LooksModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit LooksModel(QObject* parent = nullptr);

    // Replaces the rows and groups by the groups sorted by name (plain
    // text order, case-sensitive).
    void setGroups(QList<LookGroup*> groups);
    // Adds the group's row, with a row per look, at row of the group list
    // and the top level.
    void insertGroup(LookGroup* group, int row);
    void appendGroup(LookGroup* group);
    // Removes the group's row and stops following it; the group is not
    // deleted.
    void removeGroup(LookGroup* group);
    // Appends a look row under a group row.
    void addLookItem(Look* look, QStandardItem* parentItem);

    QList<LookGroup*> groups() const { return m_groups; }
    // The first top-level row whose group's name is exactly name.
    QModelIndex findGroup(const QString& name) const;
    // The row of look below a group row; invalid when the group does not
    // hold it.
    QModelIndex indexFor(Look* look, const QModelIndex& parent) const;

private slots:
    // The row of a look its group is removing.
    void removeLook(QModelIndex index);
    // A row for a look its group gained; invalid when its group has no row.
    QModelIndex addLook(Look* look);

private:
    QList<LookGroup*> m_groups;
};
