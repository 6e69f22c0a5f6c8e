#pragma once
// The preset row of a local-adjustment tool panel: a combo of the tool's
// built-in presets, then the user's, and a menu with Save, Delete, Export
// and Import. Picking an entry applies it through the tool's
// ToolPresetManager (owned by the panel). The preset last applied or
// saved is remembered per image and shown again when that image comes
// back; a manual change of the panel drops the selection.
//
// The name, save-file and open-file dialogs are seams so that tests can
// answer them. GUI thread only.

#include <functional>
#include <memory>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QMenu;
class ToolPresetManager;
class Ui_ToolPresetWidget;

class ToolPresetWidget : public QWidget {
    Q_OBJECT
public:
    // Returns false when cancelled; otherwise the chosen name.
    using NameDialog = std::function<bool(QWidget* parent, const QList<QStringList>& builtInGroups,
        const QStringList& userNames, QString* name)>;
    // (parent, title, start path, filter) -> chosen path, empty when none.
    using FileDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

    explicit ToolPresetWidget(QWidget* parent = nullptr);
    ~ToolPresetWidget() override;

    void setManager(ToolPresetManager* manager);
    void setPresetNames(const QList<QStringList>& groups, const QStringList& userNames);
    void setCurrentImageFilePath(const QString& path);
    void deactivateCurrentPreset();

    void activatePreset(int index);
    void onPresetAdded(const QString& name);
    void onPresetRemoved(const QString& name);
    void onPresetUpdated(const QString& name);
    int getToolPresetType(int index) const;
    void addComboBoxItem(const QString& name);

    void savePreset();
    void deletePreset();
    void exportPreset();
    void importPreset();

    void setDialogs(NameDialog nameDialog, FileDialog saveFileDialog, FileDialog openFileDialog);
    QComboBox* comboBox() const;
    QMenu* menu() const { return m_menu; }
    // The settings key of the last exported or imported file.
    QString savePathKey() const;

private:
    void initComboBox();
    void initMenu();
    void rebuildMenu();
    void selectName(const QString& name);
    void rememberSaved(const QString& name, bool wasUserName);

    std::unique_ptr<Ui_ToolPresetWidget> m_ui;
    ToolPresetManager* m_manager = nullptr;
    bool m_activating = false;
    QHash<QString, QString> m_lastPresets;
    QString m_currentImageFilePath;
    QMenu* m_menu = nullptr;
    NameDialog m_nameDialog;
    FileDialog m_saveFileDialog;
    FileDialog m_openFileDialog;
};
