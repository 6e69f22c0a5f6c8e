#pragma once
// Options for writing a corrected file: where to put it and how to name it,
// what to do when the file exists, its type, resizing, sharpening, bit
// depth, resolution, JPEG quality and output colour space. A new object
// loads the stored defaults from "SaveSettings.xml" in the engine brand's
// shared folder (<XDG data>/Dornak/Vexmoor Shared/); nothing writes that
// file except save(). Not shared between threads.
//
// Colour spaces are ICC profiles (bytes); an empty profile stands for sRGB.

#include <cstdint>
#include <string>
#include <vector>

#include <QSizeF>
#include <QString>
#include <QStringList>

#include "VXMRecords.h"

// Resolution facts of an image: dpi (DPIWidth/DPIHeight) and the TIFF
// resolution tags; has… false means absent.
struct ResolutionInfo {
    bool hasDpi = false;
    double dpiWidth = 0;
    double dpiHeight = 0;
    bool hasXResolution = false;
    double xResolution = 0;
    bool hasYResolution = false;
    double yResolution = 0;
    bool hasResolutionUnit = false;
    int resolutionUnit = 2;
};

class SaveSettings {
public:
    SaveSettings();

    void toDefault();
    // Path of the settings file; its folder is made when missing.
    static QString pathForDataFile();
    void load();
    // False (with "Could not write document out...") when writing failed;
    // the old file is then left as it was.
    bool save() const;

    QStringList getSavedLocations() const;
    void setSavedLocations(const QStringList& locations);
    QString saveLocation() const;
    void setSaveLocation(const QString& folder);
    void makeEqualTo(const SaveSettings& other);
    // The processing options of an engine record; the rest is kept.
    void setFromVXMSaveSettings(const VXMSaveSettings& record);

    QString getExampleString(const QString& sourcePath) const;
    // The output path for a source file, or a null string when none can
    // be made (see the naming rules in the implementation).
    QString getOutPath(const QString& sourcePath, int counter) const;
    QSizeF getScaledSize(QSizeF size) const;
    float getJPEGQuality() const;
    void setJPEGQuality(float quality);

    // The output profile: the source's own for choices 3 to 5 when one is
    // given, ProPhoto RGB (read from proPhotoIccPath, sRGB when missing),
    // Adobe RGB (1998), or sRGB; source null means the source has none.
    std::vector<uint8_t> createOutputColorSpace(const std::vector<uint8_t>* source, const std::string& proPhotoIccPath) const;
    void disableOriginalColorSpace();
    void updateResolution(ResolutionInfo* image, ResolutionInfo* tiff) const;

    int iWhereMode = 0;
    bool bSubfolder = false;
    QString sSubfolder;
    int iNameTemplate = 0;
    int iOverwriteMode = 0;
    QString sPrefix;
    int iFileType = 0;
    bool bResize = false;
    int iResizeMode = 0;
    bool bShowDialog = true;
    QString sLastLocations;
    int iColorSpace = 0;
    bool bSharpen = false;
    bool bAutoShapren = false;
    int iCustomW = 0;
    int iCustomH = 0;
    int iSharpen = 0;
    int depth = 0;
    int iDefaultDPI = 0;

private:
    QString m_saveFolder; // null: none
    bool m_fixedQuality = false;
    float m_quality = 0.93f;
};
