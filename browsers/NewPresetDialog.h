#pragma once
// The "Save preset" dialog: the user picks or types the target group,
// picks a preset of it to save over or types a new name, may describe the
// preset and, in the product build, choose the exposure aggressiveness.
// The dialog changes nothing in the catalogue; the caller reads the
// accessors after exec(). Save is enabled only for a target that may take
// the preset. In a scene group the name is chosen from the scene presets
// and presetName() answers the variant for the source preset's
// sub-category. GUI thread only.

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QString>

class PresetGroup;
class PresetManager;
class Preset;
class Ui_NewPresetDialog;

class NewPresetDialog : public QDialog {
    Q_OBJECT
public:
    // exportToApi shows the export button. preset is the current image's
    // preset (may be null).
    NewPresetDialog(PresetManager* manager, bool exportToApi, QSharedPointer<Preset> preset,
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NewPresetDialog() override;

    // Preselects a group; a group that is not offered changes no row.
    void setPresetGroup(PresetGroup* group);
    void setPresetName(QString name);
    void setPresetDescription(QString description);

    // The group text with white space simplified.
    QString presetGroup() const;
    // As typed; in a scene group the name of the chosen scene's variant.
    QString presetName() const;
    // Trimmed.
    QString presetDescription() const;
    // The source preset's aggressiveness when it carries one; otherwise -1
    // for Manual (or none chosen), 0 Low, 1 Med, 2 High.
    int selectedExposureAgressiveness() const;

signals:
    void requestExportToAPI(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void presetGroupAdded(PresetGroup* group);
    void setPresetGroupName(QString name);
    void readyToAccept();

private:
    void populatePresetGroup();
    void appendHeading(const QString& text);
    void setExposureAgressiveness();
    bool sourceCarriesAggressiveness() const;

    Ui_NewPresetDialog* m_ui;
    PresetManager* m_manager;
    QList<PresetGroup*> m_offeredGroups;
    QSharedPointer<Preset> m_preset;
};
