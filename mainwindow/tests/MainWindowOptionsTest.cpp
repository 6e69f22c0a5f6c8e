/*
 * Builds a window options object and checks the value each listed option has before anything sets
 * it. Each row of a table pairs a label with a reader function and an expected value, and a single
 * loop runs the reader on the same object and compares the result. Strings, lists, numbers and
 * flags all pass through QVariant, so one comparison serves them all.
 */
#include "MainWindowOptions.h"

#include <QVariant>

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Field {
    // Used only in the failure message, never to look the member up, so it must be kept in step
    // with the reader by hand.
    const char* name;
    // Takes the object as a parameter instead of capturing it, so a row holds no reference to the
    // options under test.
    std::function<QVariant(const MainWindowOptions&)> value;
    // Plain literals such as false or 5 convert to QVariant implicitly.
    QVariant expected;
};

TEST(MainWindowOptions, EveryFieldStartsAtItsDefault)
{
    // Nothing is assigned between construction and the reads, so what the rows see comes from
    // construction alone.
    const MainWindowOptions options;
    const Field fields[] = {
        { "files", [](const MainWindowOptions& o) { return QVariant(o.files); }, QVariant(QStringList()) },
        { "presetName", [](const MainWindowOptions& o) { return QVariant(o.presetName); }, QVariant(QString()) },
        { "saveQuality", [](const MainWindowOptions& o) { return QVariant(o.saveQuality); }, QVariant(0.93f) },
        { "showQuickCorrectButtons", [](const MainWindowOptions& o) { return QVariant(o.showQuickCorrectButtons); }, false },
        { "jobMode", [](const MainWindowOptions& o) { return QVariant(o.jobMode); }, false },
        { "showSixUpView", [](const MainWindowOptions& o) { return QVariant(o.showSixUpView); }, false },
        { "preloadOnPageLoad", [](const MainWindowOptions& o) { return QVariant(o.preloadOnPageLoad); }, false },
        { "showMenuBar", [](const MainWindowOptions& o) { return QVariant(o.showMenuBar); }, false },
        { "multiImageSession", [](const MainWindowOptions& o) { return QVariant(o.multiImageSession); }, false },
        { "showFaceDetection", [](const MainWindowOptions& o) { return QVariant(o.showFaceDetection); }, false },
        { "showExportToApi", [](const MainWindowOptions& o) { return QVariant(o.showExportToApi); }, false },
        { "companionMode", [](const MainWindowOptions& o) { return QVariant(o.companionMode); }, false },
        { "showRightToolBarToggle", [](const MainWindowOptions& o) { return QVariant(o.showRightToolBarToggle); }, true },
        { "showPresetActionsMenu", [](const MainWindowOptions& o) { return QVariant(o.showPresetActionsMenu); }, true },
        { "companionProgramPath", [](const MainWindowOptions& o) { return QVariant(o.companionProgramPath); }, QVariant(QString()) },
        { "showSave", [](const MainWindowOptions& o) { return QVariant(o.showSave); }, true },
        { "showSaveAll", [](const MainWindowOptions& o) { return QVariant(o.showSaveAll); }, true },
        { "hideFaceSelection", [](const MainWindowOptions& o) { return QVariant(o.hideFaceSelection); }, false },
        { "hideFace", [](const MainWindowOptions& o) { return QVariant(o.hideFace); }, false },
        { "hideEyes", [](const MainWindowOptions& o) { return QVariant(o.hideEyes); }, false },
        { "hideSkin", [](const MainWindowOptions& o) { return QVariant(o.hideSkin); }, false },
        { "hideMakeup", [](const MainWindowOptions& o) { return QVariant(o.hideMakeup); }, false },
        { "rawAdjustmentsOff", [](const MainWindowOptions& o) { return QVariant(o.rawAdjustmentsOff); }, true },
        { "hideBackgroundBalancing", [](const MainWindowOptions& o) { return QVariant(o.hideBackgroundBalancing); }, true },
        { "showCrop", [](const MainWindowOptions& o) { return QVariant(o.showCrop); }, false },
        { "saveOptionButtons", [](const MainWindowOptions& o) { return QVariant(o.saveOptionButtons); }, false },
        { "showSavePresetMainButton", [](const MainWindowOptions& o) { return QVariant(o.showSavePresetMainButton); }, false },
        { "allowUpdateCheck", [](const MainWindowOptions& o) { return QVariant(o.allowUpdateCheck); }, true },
        { "preloadSizeRatio", [](const MainWindowOptions& o) { return QVariant(o.preloadSizeRatio); }, 5 },
        { "lowResCacheLimit", [](const MainWindowOptions& o) { return QVariant(o.lowResCacheLimit); }, 50 },
        { "fullResCacheLimit", [](const MainWindowOptions& o) { return QVariant(o.fullResCacheLimit); }, 2 },
        { "showDevViewButton", [](const MainWindowOptions& o) { return QVariant(o.showDevViewButton); }, false },
    };
    // Counts the rows of the table, not the members of the class: an option added to the class
    // needs a row above, and this number raised with it.
    EXPECT_EQ(std::size(fields), 32u);
    // EXPECT_EQ does not end the test, so one run reports every default that differs, each with
    // its name.
    for (const Field& field : fields)
        EXPECT_EQ(field.value(options), field.expected) << field.name;
}

} // namespace
