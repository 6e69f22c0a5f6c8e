#pragma once
// A combo box whose drop-down is a tree, so that looks are chosen inside
// their groups. Opening shows the whole tree (the first group expanded
// unless a group already is); a press on a branch arrow or empty space
// keeps the drop-down open, a click on an item closes it; the closed box
// shows the chosen item with its group as root. GUI thread.

#include <QComboBox>
#include <QModelIndex>

class LookGroup;
class QTreeView;

class TreeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TreeComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Makes index current: its parent becomes the root, its row the
    // current row.
    void selectIndex(const QModelIndex& index);
    // The first item under the invisible root (recursively with
    // Qt::MatchRecursive) whose data under role matches value; invalid
    // when none does.
    QModelIndex findIndex(const QVariant& value, int role, Qt::MatchFlags flags) const;
    // Replaces the items by one branch per group (not selectable) holding
    // its looks, each with its GUID text under Qt::UserRole and its name
    // as tool tip.
    void setLookGroups(const QList<LookGroup*>& groups);

private:
    QTreeView* m_view;
    // The next request to hide the drop-down is ignored.
    bool m_keepPopupOpen;
};
