// The tool preset row: combo entries, menu states, per-image selection,
// save, export and import with the dialogs answered by the test.
#include "ToolPresetWidget.h"

#include "BuiltinToolPresetTable.h"
#include "Environment.h"
#include "QVXMParams.h"
#include "ToolPresetManager.h"
#include "VXMParamsFill.h"

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

namespace {

// A minimal panel with no controls: its whole state is one stack that is copied out and in. Tests
// can therefore set a member directly, save or apply a preset, and read the member back. QObject
// comes first among the bases because moc requires it, and the moc include at the end of the file
// is needed for a Q_OBJECT class in a source file.
class FillPanel : public QObject, public VXMParamsFill {
    Q_OBJECT
public:
    FillPanel()
        : stack(4)
    {
    }
    void fillParams(QVXMParams* params) override { params->CopyParams(&stack); }
    void readParams(const QVXMParams* params) override { stack.CopyParams(params); }
    QVXMParams stack;
signals:
    void changed(bool moving);
};

// Wires one panel, manager and preset widget together for a tool, with the dialogs replaced by
// members the test sets beforehand. The saveStart and openStart members keep the path a dialog was
// told to start from.
struct Row {
    explicit Row(Tool tool)
    {
        const ToolPresetFormat& format = toolPresetFormat(tool);
        // Presets saved by an earlier run would appear as extra entries, so the folder is removed
        // before the manager is created.
        QDir(Environment::presetsLocation() + format.directory).removeRecursively();
        manager = std::make_unique<ToolPresetManager>(format.serialize, format.deserialize, format.directory,
            format.extension, panel, nullptr);
        widget.setDialogs(
            [this](QWidget*, const QList<QStringList>&, const QStringList&, QString* name) {
                *name = typedName;
                // An empty typedName acts as a cancelled name dialog.
                return !typedName.isEmpty();
            },
            [this](QWidget*, const QString&, const QString& start, const QString&) {
                saveStart = start;
                return savePath;
            },
            [this](QWidget*, const QString&, const QString& start, const QString&) {
                openStart = start;
                return openPath;
            });
        widget.setManager(manager.get());
    }
    QComboBox* combo() const { return widget.comboBox(); }
    QStringList entries() const
    {
        QStringList texts;
        // QComboBox marks a separator by the text "separator" under the accessible description
        // role; it is listed as "--" so that its position can be compared too.
        for (int i = 0; i < combo()->count(); ++i)
            texts << (combo()->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"
                    ? QStringLiteral("--")
                    : combo()->itemText(i));
        return texts;
    }
    // Enabled states of the four menu actions.
    QList<bool> menuStates() const
    {
        // Emitting the signal by hand lets the menu update its actions without popping up.
        emit widget.menu()->aboutToShow();
        QList<bool> states;
        for (QAction* action : widget.menu()->actions())
            states << action->isEnabled();
        return states;
    }
    // The order matters for destruction, which runs backwards: the widget goes before the manager
    // it points to, and the manager before the panel it was given.
    FillPanel panel;
    std::unique_ptr<ToolPresetManager> manager;
    ToolPresetWidget widget;
    QString typedName, savePath, openPath, saveStart, openStart;
};

const QStringList kVignettes { "Heavy Portrait Vignette", "Light Portrait Vignette", "Brighten Edges Vignette",
    "Edge Depth Vignette", "Center Boost Vignette", "Reset Vignette" };
const QStringList kGradients { "Blue Sky Field Gradient", "Desert Landscape Gradient", "Amber Field Gradient",
    "Waterfront Gradient", "Shadow Floor Gradient", "Reset Linear Gradient" };

} // namespace

TEST(ToolPresetWidget, EntriesMenuAndSelectionPerImage)
{
    Row row(Tool::GraduatedFilter);
    EXPECT_EQ(row.entries(), kVignettes + QStringList { "--" } + kGradients);
    EXPECT_EQ(row.combo()->currentIndex(), -1);
    // The first two states depend on the selection: with none only the first action is enabled,
    // with a user preset only the second, and with a built-in preset neither. The last two stay
    // enabled throughout this test.
    EXPECT_EQ(row.menuStates(), (QList<bool> { true, false, true, true }));

    // A user preset appears after a separator.
    row.typedName = "Mine";
    row.widget.savePreset();
    EXPECT_EQ(row.entries(), (kVignettes + QStringList { "--" } + kGradients + QStringList { "--", "Mine" }));
    EXPECT_EQ(row.combo()->currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(row.menuStates(), (QList<bool> { false, true, true, true }));

    // Applied to one image, selected again when it comes back.
    row.widget.setCurrentImageFilePath("/photos/a.jpg");
    QSignalSpy changed(&row.panel, &FillPanel::changed);
    // Applying and selecting are separate steps here: this call fills the panel, and the test
    // moves the combo index itself afterwards.
    row.widget.activatePreset(row.combo()->findText("Waterfront Gradient"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(row.panel.stack.params[1].iBuiltinInLutSky, 75);
    row.combo()->setCurrentIndex(row.combo()->findText("Waterfront Gradient"));
    EXPECT_EQ(row.menuStates(), (QList<bool> { false, false, true, true }));
    // The new image has no preset applied, so the selection empties; going back to the first path
    // restores it.
    row.widget.setCurrentImageFilePath("/photos/b.jpg");
    EXPECT_EQ(row.combo()->currentIndex(), -1);
    row.widget.setCurrentImageFilePath("/photos/a.jpg");
    EXPECT_EQ(row.combo()->currentText(), QStringLiteral("Waterfront Gradient"));

    // A manual change drops the selection, except while the widget applies.
    QObject::connect(&row.panel, &FillPanel::changed, &row.widget, [&] { row.widget.deactivateCurrentPreset(); });
    row.widget.activatePreset(row.combo()->findText("Reset Vignette"));
    row.combo()->setCurrentIndex(row.combo()->findText("Reset Vignette"));
    EXPECT_EQ(row.combo()->currentText(), QStringLiteral("Reset Vignette"));
    row.widget.deactivateCurrentPreset();
    EXPECT_EQ(row.combo()->currentIndex(), -1);
    // Leaving the image and returning shows that the deselection was also stored for its path, not
    // just made in the combo box.
    row.widget.setCurrentImageFilePath("/photos/b.jpg");
    row.widget.setCurrentImageFilePath("/photos/a.jpg");
    EXPECT_EQ(row.combo()->currentIndex(), -1);
}

TEST(ToolPresetWidget, SaveOverExistingAndFailedSave)
{
    Row row(Tool::FinishingTools);
    row.panel.stack.params[3].iFinishTemp = 10;
    row.typedName = "Mine";
    row.widget.savePreset();
    row.panel.stack.params[3].iFinishTemp = 20;
    // The name is still "Mine", so saving again without a selection writes over the same preset,
    // now with 20.
    row.widget.deactivateCurrentPreset();
    row.widget.savePreset();
    EXPECT_EQ(row.entries().count("Mine"), 1);
    // The watcher reports the rewritten file and the widget applies it.
    row.panel.stack.params[3].iFinishTemp = 0;
    QSignalSpy updated(row.manager.get(), &ToolPresetManager::presetUpdated);
    // The wait runs the event loop, for five seconds at most, so that the file change can be
    // noticed.
    ASSERT_TRUE(updated.size() > 0 || updated.wait(5000));
    EXPECT_EQ(row.panel.stack.params[3].iFinishTemp, 20);

    // A save that cannot write adds no entry.
    QDir().mkpath(row.manager->userFolder() + "/Blocked.finishingtools");
    row.widget.deactivateCurrentPreset();
    row.typedName = "Blocked";
    row.widget.savePreset();
    EXPECT_FALSE(row.entries().contains("Blocked"));
    EXPECT_EQ(row.combo()->currentIndex(), -1);
}

TEST(ToolPresetWidget, ExportAndImport)
{
    Row row(Tool::FinishingTools);
    const QString folder = Environment::workDirectory() + "/exports";
    QDir().mkpath(folder);
    row.panel.stack.params[3].iFinishShadows = 33;
    // The path has no extension, so the export has to add it.
    row.savePath = folder + "/warm";
    row.widget.exportPreset();
    const QString written = folder + "/warm.finishingtools";
    ASSERT_TRUE(QFileInfo::exists(written));
    // The canonical path is empty for a file that does not exist, so it is compared only after the
    // file was found.
    EXPECT_EQ(QSettings().value("FinishingToolsPresetSavePath").toString(), QFileInfo(written).canonicalFilePath());
    // The second export shows that the dialog starts in the folder used last, with "Preset" as the
    // suggested name.
    row.widget.exportPreset();
    EXPECT_EQ(row.saveStart, QFileInfo(folder).canonicalFilePath() + "/Preset");

    // Import applies the file and keeps it as a user preset under its
    // complete base name.
    QFile::copy(written, folder + "/my.look.finishingtools");
    row.panel.stack.params[3].iFinishShadows = 0;
    // The dot inside the name tells the two Qt base names apart: completeBaseName() gives
    // "my.look", baseName() just "my".
    row.openPath = folder + "/my.look.finishingtools";
    QSignalSpy changed(&row.panel, &FillPanel::changed);
    row.widget.importPreset();
    // Import starts from the file exported last, as the export stored it.
    EXPECT_EQ(row.openStart, QFileInfo(written).canonicalFilePath());
    EXPECT_EQ(row.panel.stack.params[3].iFinishShadows, 33);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
    EXPECT_EQ(row.combo()->currentText(), QStringLiteral("my.look"));
    EXPECT_TRUE(row.manager->getUserDefinedPresetNames().contains("my.look"));
    // The import also makes it a user preset, which must not list it twice.
    EXPECT_EQ(row.entries().count("my.look"), 1);
}

#include "ToolPresetWidgetTest.moc"
