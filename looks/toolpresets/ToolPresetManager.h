#pragma once
// The presets of one local-adjustment tool: built-in resource files under
// ":presets/<folder>" and the user's files in the presets folder's
// "<folder>" subfolder. The owning panel gives the two callbacks that write
// and read its part of a parameter stack and its VXMParamsFill interface;
// the manager moves values between files and the panel, and watches the
// user folder so that files added, changed or removed by anyone are
// announced.
//
// Built-in names are the text after the first "_" of the base name up to
// its first "."; user names are complete base names (up to the last "."),
// so dotted names survive. File failures are silent: nothing changes and
// no signal follows. GUI thread only.

#include <functional>

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QVXMParams;
class QXmlStreamReader;
class QXmlStreamWriter;
class VXMParamsFill;

enum ToolPresetType {
    BUILT_IN = 0,
    USER_DEFINED = 1,
};

class ToolPresetManager : public QObject {
    Q_OBJECT
public:
    using Serialize = std::function<void(const QVXMParams*, QXmlStreamWriter&)>;
    using Deserialize = std::function<void(QVXMParams*, QXmlStreamReader&)>;

    // fill must be a QObject with a changed(bool) signal; it is not owned.
    ToolPresetManager(Serialize serialize, Deserialize deserialize, const QString& directory,
        const QString& extension, VXMParamsFill& fill, QObject* parent);

    void initWatcher();

    QString getPresetDirectory() const { return m_directory; }
    QString getPresetFileExtension() const { return m_extension; }
    // Display names of the built-in presets, one list per group: the
    // subfolders in name order, then the files lying in the tool's folder.
    QList<QStringList> getBuiltInPresetNames() const;
    // Built-in display names of the files of one folder.
    QStringList getPresetNames(const QString& folder) const;
    QStringList getUserDefinedPresetNames() const;

    void activatePreset(const QString& name, ToolPresetType type);
    // Writes the panel's values under the sanitised name; true when the
    // file was written. The watcher announces the file, except for the
    // save that makes the user folder, which announces it itself.
    bool savePreset(const QString& name);
    void deletePreset(const QString& name);
    void exportPreset(const QString& path);
    void importPreset(const QString& path);

    // The user folder: the presets folder followed by the tool's folder.
    QString userFolder() const;

public slots:
    void onFileChanged(const QString& path);
    void onDirectoryChanged(const QString& path);

signals:
    void presetAdded(const QString& name);
    void presetRemoved(const QString& name);
    void presetUpdated(const QString& name);

private:
    QString userPresetPath(const QString& name) const;
    QString builtInPresetPath(const QString& name) const;
    void applyFile(const QString& path);
    bool writeFile(const QString& path);
    void watchUserFolder();

    Serialize m_serialize;
    Deserialize m_deserialize;
    QString m_directory;
    QString m_extension;
    VXMParamsFill& m_fill;
    QFileSystemWatcher* m_watcher;
};
