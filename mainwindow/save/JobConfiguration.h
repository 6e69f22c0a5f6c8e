#pragma once
// The settings of one batch save job: where outputs go, how the source
// folder layout is kept, what becomes of the originals and the output
// options. A plain value; JobSaveFilesTask takes a copy when a job is made.
//
// Every member is value-initialised, so a default configuration writes
// nothing (destinationMode -1) and keeps every original (originalsMode 3).

#include <QDir>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <cstdint>

class JobConfiguration {
public:
    JobConfiguration();
    JobConfiguration(const JobConfiguration& other);
    JobConfiguration& operator=(const JobConfiguration& other);
    ~JobConfiguration();

    // Mirrored layouts are relative to it; subfolder modes place their
    // folders inside it.
    QDir sourceDir;
    bool reservedFlag1 = false; // not read by any operation
    bool reservedFlag2 = false; // not read by any operation
    QSharedPointer<QObject> reservedReference; // not read by any operation
    // 0: into the folder `destination`; 1: into the subfolder `destination`
    // of sourceDir; 2: over the original; any other value: no output.
    int32_t destinationMode = -1;
    QString destination;
    // 0: back up into the folder `backupLocation`, delete after a
    // successful save; 1: back up into the subfolder `backupLocation` of
    // sourceDir, delete after; 2: no backup, delete after; 3: keep.
    int32_t originalsMode = 3;
    QString backupLocation;
    QString reservedText; // not read by any operation
    // 1: outputs and backups of mode 0 go straight into their folder under
    // the original's file name; else the path relative to sourceDir stays.
    int32_t layoutMode = 0;
    QList<QString> reservedTexts; // not read by any operation
    // An empty file that the window creates when a job with layoutMode 1
    // ends with no image left open.
    QString doneMarkerPath;
    QString reservedText2; // not read by any operation
    QString reservedText3; // not read by any operation

    // Output options.
    bool reservedOutputFlag1 = false; // not read by any operation
    bool reservedOutputFlag2 = false; // not read by any operation
    bool resize = false;
    int32_t resizeMode = 0;
    int32_t reservedOutputValue1 = 0; // not read by any operation
    int32_t reservedOutputValue2 = 0; // not read by any operation
    int32_t customWidth = 0;
    int32_t customHeight = 0;
    bool sharpen = false;
    bool autoSharpen = false;
    int32_t sharpenAmount = 0;
    int32_t reservedOutputValue3 = 0; // not read by any operation
    int32_t reservedOutputValue4 = 0; // not read by any operation
    int32_t reservedOutputValue5 = 0; // not read by any operation
};
