#pragma once
// The base widget of the tool panels in the editing window's right-hand
// column. It gives each panel:
// - accessible names, set at every show: the panel's object name, and for
//   every descendant widget the panel's object name, "/" and the
//   descendant's object name;
// - an expand button bound to an action and a settings key
//   (setupShowButton);
// - the filling of a look combo box from look groups (setBuiltinLooks);
// - enabler groups: a mouse release on a control of a group switches the
//   group (and the panel's group switch) on, so one click on a greyed-out
//   control turns it on; while the panel itself is disabled nothing is
//   switched.
// Members are protected: the panels read and write them directly. Panels
// declare their own changed(bool moving) signal. GUI thread.

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class LookGroup;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QToolButton;

class GenericToolWidget : public QWidget {
    Q_OBJECT
public:
    explicit GenericToolWidget(QWidget* parent = nullptr);
    ~GenericToolWidget() override;

    // Binds button and action to the boolean settings key (missing means
    // collapsed): both show the stored state, stay in step, set the
    // button's arrow and write the key at every change. With storeState
    // m_toolShown follows too. The action is added to the panel.
    void setupShowButton(const QString& key, QAction* action, QToolButton* button, bool storeState);

    // Fills combo with one item model per group, in order, each replacing
    // the previous one (so the last group is shown); with withNone each
    // model starts with "None" (the zero look). Items carry the look's
    // GUID text under Qt::UserRole + 1 and its name as tool tip. True when
    // some group had a look. The models belong to the combo box.
    bool setBuiltinLooks(QList<LookGroup*> groups, QComboBox* combo, bool withNone);

    void setGroupEnabler(QRadioButton* button);
    // Makes a mouse release on any of widgets switch the group on; the
    // first widget is the group's own switch and decides what that means.
    void addEnablerGroup(QVector<QWidget*> widgets);

    // Switches the group on, then checks box; true when box was unchecked.
    bool enableCheckbox(QCheckBox* box);
    // True when the group switch was off and is now on.
    bool enableGroup();
    // Switches the group on and clicks button; always true.
    bool enableClickable(QAbstractButton* button);
    bool acceptClicksOnDisabled() const { return m_acceptClicksOnDisabled; }

protected:
    void showEvent(QShowEvent* event) override;

    // The panel's content is expanded (the expand button is checked).
    bool m_toolShown;
    // A release on a control of an enabler group switches the group on.
    bool m_acceptClicksOnDisabled;
    // The radio button that switches the panel's whole group; not owned.
    QAbstractButton* m_groupEnabler;

private:
    bool enablerPredicate(QWidget* first, QWidget* watched);
    // What a release on a member of first's group switches on; true when
    // the release is consumed.
    bool switchOnFor(QWidget* first);
    void switchGroupOn();
};
