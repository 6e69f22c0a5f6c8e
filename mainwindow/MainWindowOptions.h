#pragma once
// The start-up record of the editing window: the code that opens the
// window fills one on the heap and hands it to the window, which owns it
// from then on. Fields are read and written directly.

#include <QString>
#include <QStringList>

struct MainWindowOptions {
    QStringList files;
    QString presetName;
    float saveQuality = 0.93f;
    bool showQuickCorrectButtons = false;
    bool jobMode = false;
    bool showSixUpView = false;
    bool preloadOnPageLoad = false;
    bool showMenuBar = false;
    bool multiImageSession = false;
    bool showFaceDetection = false;
    bool showExportToApi = false;
    bool companionMode = false;
    bool showRightToolBarToggle = true;
    bool showPresetActionsMenu = true;
    QString companionProgramPath;
    bool showSave = true;
    bool showSaveAll = true;
    bool hideFaceSelection = false;
    bool hideFace = false;
    bool hideEyes = false;
    bool hideSkin = false;
    bool hideMakeup = false;
    bool rawAdjustmentsOff = true;
    bool hideBackgroundBalancing = true;
    bool showCrop = false;
    bool saveOptionButtons = false;
    bool showSavePresetMainButton = false;
    bool allowUpdateCheck = true;
    int preloadSizeRatio = 5;
    int lowResCacheLimit = 50;
    int fullResCacheLimit = 2;
    bool showDevViewButton = false;
};
