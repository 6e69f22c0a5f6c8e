/*
 * Holds the choices for writing out an image and turns them into an output path, pixel size, JPEG
 * quality, colour profile and resolution. Construction sets built-in defaults and then overlays
 * the XML file in the shared data folder; save() writes that file back. The calculating methods
 * read the current fields on each call, so a changed field takes effect at once but survives a
 * restart only if save() writes it. The custom size, sharpening, JPEG quality, depth and DPI are
 * not written there.
 */
#include "SaveSettings.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "ColorManagement.h"

namespace {

const char kFileName[] = "SaveSettings.xml";
const char kSharedFolder[] = "/Dornak/Vexmoor Shared";
// Highest mode that getScaledSize handles; a new case there needs this raised too, or load()
// clamps it away.
constexpr int kMaxResizeMode = 15;
constexpr int kMaxCounter = 9999;

// The leading decimal number of a text, 0 when there is none.
int leadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    return ok ? v : 0;
}

// Type 1 forces "jpg"; other types keep the source file's own suffix, which is empty when the
// source has none.
QString extensionFor(const QString& sourcePath, int fileType)
{
    return fileType == 1 ? QStringLiteral("jpg") : QFileInfo(sourcePath).suffix();
}

// The counter matters only to template 1, where prefix "P" and counter 7 give "P_007"; padding
// never shortens, so 1234 stays "1234". An unknown template falls back to the bare name.
QString nameFor(const QString& name, int nameTemplate, const QString& prefix, int counter)
{
    switch (nameTemplate) {
    case 0: return name + QStringLiteral("_MIRaX");
    case 1: return prefix + QStringLiteral("_") + QString::number(counter).rightJustified(3, '0');
    case 2: return name + prefix;
    default: return name;
    }
}

// Keeps the aspect a by solving w * (w / a) = limit for w. With 6000 x 4000 and a limit of
// 6000000, a is 1.5, w is sqrt(9000000) = 3000 and the height 2000. The height must not be zero;
// getScaledSize checks that first.
QSizeF limitPixels(QSizeF s, double limit)
{
    if (s.width() * s.height() <= limit)
        return s;
    const double a = s.width() / s.height();
    const double w = std::sqrt(a * limit);
    return QSizeF(w, w / a);
}

// Caps the longer side and derives the other from the aspect: 4000 x 3000 with side 2048 becomes
// 2048 x 1536. Smaller images are not enlarged, and a square takes the height branch.
QSizeF limitSide(QSizeF s, double side)
{
    const double a = s.width() / s.height();
    if (a > 1) {
        if (s.width() > side)
            return QSizeF(side, side / a);
    } else if (s.height() > side) {
        return QSizeF(a * side, side);
    }
    return s;
}

} // namespace

SaveSettings::SaveSettings()
{
    toDefault();
}

void SaveSettings::toDefault()
{
    iWhereMode = 0;
    bSubfolder = false;
    sSubfolder = QStringLiteral("MIRaX");
    iNameTemplate = 0;
    iOverwriteMode = 0;
    sPrefix.clear();
    iFileType = 0;
    bResize = false;
    iResizeMode = 0;
    bShowDialog = true;
    sLastLocations.clear();
    m_saveFolder = QString();
    m_fixedQuality = false;
    iColorSpace = 0;
    bSharpen = false;
    bAutoShapren = false;
    iCustomW = 0;
    iCustomH = 0;
    iSharpen = 0;
    // Must stay last: stored values replace the defaults above, so a reset returns to the saved
    // state, and to the plain defaults only when no well-formed file can be read.
    load();
}

// Creates the folder as a side effect, so that save() can write on first use; load() triggers this
// too.
QString SaveSettings::pathForDataFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + kSharedFolder;
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + kFileName;
}

void SaveSettings::load()
{
    QFile file(pathForDataFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Check the whole document first: a malformed file changes nothing.
    const QByteArray data = file.readAll();
    {
        QXmlStreamReader check(data);
        while (!check.atEnd())
            check.readNext();
        if (check.hasError())
            return;
    }
    QXmlStreamReader xml(data);
    // The root element is level 1 and the settings are its direct children at level 2.
    int depthLevel = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depthLevel;
            if (depthLevel != 2)
                continue;
            const QString name = xml.name().toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // readElementText has already consumed the end tag, so the end-element branch below
            // will not see it; without this step the next setting would count as level 3 and be
            // skipped.
            --depthLevel;
            const int v = leadingInt(text);
            if (name == QLatin1String("iWhereMode"))
                iWhereMode = v;
            else if (name == QLatin1String("iNameTemplate"))
                iNameTemplate = v;
            else if (name == QLatin1String("iOverwriteMode"))
                iOverwriteMode = v;
            else if (name == QLatin1String("iFileType"))
                iFileType = v;
            else if (name == QLatin1String("iResizeMode"))
                iResizeMode = v;
            else if (name == QLatin1String("iColorSpace"))
                iColorSpace = v;
            else if (name == QLatin1String("bSubfolder"))
                bSubfolder = v == 1;
            else if (name == QLatin1String("bResize"))
                bResize = v == 1;
            else if (name == QLatin1String("bShowDialog"))
                bShowDialog = v == 1;
            else if (name == QLatin1String("sSubfolder"))
                sSubfolder = text;
            else if (name == QLatin1String("sPrefix"))
                sPrefix = text;
            else if (name == QLatin1String("sLastLocations"))
                sLastLocations = text;
            // Every stored file asks for the dialog and numbered names.
            bShowDialog = true;
            iOverwriteMode = 1;
            // Only the upper end is clamped here; getScaledSize treats negative modes as 0.
            if (iResizeMode > kMaxResizeMode)
                iResizeMode = kMaxResizeMode;
        } else if (xml.isEndElement()) {
            --depthLevel;
        }
    }
}

bool SaveSettings::save() const
{
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed write
    // leaves the earlier settings intact.
    QSaveFile file(pathForDataFile());
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("saveSettings"));
        const auto number = [&](const char* name, int v) {
            xml.writeTextElement(QString::fromLatin1(name), QString::number(v));
        };
        number("iWhereMode", iWhereMode);
        number("bSubfolder", bSubfolder ? 1 : 0);
        xml.writeTextElement(QStringLiteral("sSubfolder"), sSubfolder);
        number("iNameTemplate", iNameTemplate);
        number("iOverwriteMode", iOverwriteMode);
        xml.writeTextElement(QStringLiteral("sPrefix"), sPrefix);
        number("iFileType", iFileType);
        number("bResize", bResize ? 1 : 0);
        number("iResizeMode", iResizeMode);
        number("bShowDialog", bShowDialog ? 1 : 0);
        xml.writeTextElement(QStringLiteral("sLastLocations"), sLastLocations);
        number("iColorSpace", iColorSpace);
        xml.writeEndElement();
        xml.writeEndDocument();
        // The order matters: commit runs only when the writer met no error, otherwise the
        // temporary file is discarded.
        ok = !xml.hasError() && file.commit();
    }
    if (!ok)
        qWarning("Could not write document out...");
    return ok;
}

QStringList SaveSettings::getSavedLocations() const
{
    QStringList list = sLastLocations.split(QLatin1Char(':'));
    // Splitting an empty string yields one empty entry; dropping it makes "no locations" an empty
    // list, which saveLocation and getOutPath test for.
    if (!list.isEmpty() && list.first().isEmpty())
        list.removeFirst();
    return list;
}

void SaveSettings::setSavedLocations(const QStringList& locations)
{
    sLastLocations = locations.join(QLatin1Char(':'));
}

// Mode 0 answers with the folder given to setSaveLocation, which is held in memory only; other
// modes use the first remembered location.
QString SaveSettings::saveLocation() const
{
    if (iWhereMode == 0)
        return m_saveFolder;
    const QStringList list = getSavedLocations();
    return list.isEmpty() ? QString() : list.first();
}

void SaveSettings::setSaveLocation(const QString& folder)
{
    m_saveFolder = folder;
}

// The folder from setSaveLocation is left as it is in this object.
void SaveSettings::makeEqualTo(const SaveSettings& o)
{
    iWhereMode = o.iWhereMode;
    bSubfolder = o.bSubfolder;
    iNameTemplate = o.iNameTemplate;
    iOverwriteMode = o.iOverwriteMode;
    iFileType = o.iFileType;
    bResize = o.bResize;
    iResizeMode = o.iResizeMode;
    bShowDialog = o.bShowDialog;
    iColorSpace = o.iColorSpace;
    iCustomW = o.iCustomW;
    iCustomH = o.iCustomH;
    bSharpen = o.bSharpen;
    bAutoShapren = o.bAutoShapren;
    iSharpen = o.iSharpen;
    depth = o.depth;
    iDefaultDPI = o.iDefaultDPI;
    // Copies the effective quality, not whether it was fixed. A source on automatic 0.93 therefore
    // makes 0.93 fixed here, and later resize changes no longer alter it.
    setJPEGQuality(o.getJPEGQuality());
    sSubfolder = o.sSubfolder;
    sPrefix = o.sPrefix;
    sLastLocations = o.sLastLocations;
}

// Takes over size, quality, colour, sharpening and resolution only; the folder, naming, overwrite
// and file type choices stay as they were.
void SaveSettings::setFromVXMSaveSettings(const VXMSaveSettings& r)
{
    bResize = r.bResize;
    iResizeMode = r.iResizeMode;
    setJPEGQuality(r.JPEGQuality);
    iColorSpace = r.iColorSpace;
    iCustomW = r.iCustomW;
    iCustomH = r.iCustomH;
    bSharpen = r.bSharpen;
    bAutoShapren = r.bAutoShapren;
    iSharpen = r.iSharpen;
    depth = r.depth;
    iDefaultDPI = r.iDefaultDPI;
}

QString SaveSettings::getExampleString(const QString& sourcePath) const
{
    const QString ext = extensionFor(sourcePath, iFileType);
    const QString name = QFileInfo(sourcePath).completeBaseName();
    // An unknown template gives an empty example, whereas getOutPath would still use the bare
    // name.
    if (iNameTemplate < 0 || iNameTemplate > 2)
        return QString(QLatin1String(""));
    return nameFor(name, iNameTemplate, sPrefix, 1) + QLatin1Char('.') + ext;
}

// An empty result means no path could be chosen, so callers must test for it before writing. Only
// the last suffix is removed from the source name: "a.b.png" gives "a.b".
QString SaveSettings::getOutPath(const QString& sourcePath, int counter) const
{
    const QFileInfo source(sourcePath);
    const QString name = source.completeBaseName();
    const QString ext = extensionFor(sourcePath, iFileType);
    QString folder = source.path();
    if (iWhereMode == 1) {
        const QStringList list = getSavedLocations();
        if (list.isEmpty())
            return QString();
        folder = list.first();
    }
    // The subfolder is created while the path is being worked out, so merely asking for a path can
    // change the disk.
    if (bSubfolder && !sSubfolder.isEmpty()) {
        folder = QDir(folder).filePath(sSubfolder);
        if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
            return QString();
    }
    const QString file = nameFor(name, iNameTemplate, sPrefix, counter);
    const QString path = QDir(folder).filePath(file + QLatin1Char('.') + ext);
    if (!QFileInfo::exists(path))
        return path;
    // For an existing file, mode 2 refuses, mode 1 looks for a free numbered name, and other modes
    // return the existing path, to be overwritten.
    if (iOverwriteMode == 2)
        return QString();
    if (iOverwriteMode != 1)
        return path;
    // Tries "name [001].jpg", "name [002].jpg" and so on, and takes the first gap. With all 9999
    // names in use the result is empty.
    for (int n = 1; n <= kMaxCounter; ++n) {
        const QString numbered = QDir(folder).filePath(
            file + QStringLiteral(" [") + QString::number(n).rightJustified(3, '0') + QStringLiteral("].") + ext);
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
    return QString();
}

// Without resizing, or with an empty size, the input returns unchanged, fractions included. The
// early return also protects the aspect divisions below from zero.
QSizeF SaveSettings::getScaledSize(QSizeF s) const
{
    if (!bResize || s.width() <= 0 || s.height() <= 0)
        return s;
    const double a = s.width() / s.height();
    QSizeF r = s;
    const int mode = iResizeMode < 1 ? 0 : iResizeMode;
    switch (mode) {
    case 0: r = limitPixels(s, 10000000); break;
    case 1: r = limitPixels(s, 5000000); break;
    case 2: r = limitPixels(s, 2000000); break;
    case 3: r = limitPixels(s, 1000000); break;
    case 4: r = limitSide(s, 2048); break;
    case 5: r = limitSide(s, 1024); break;
    case 6: r = QSizeF(iCustomW, iCustomH); break;
    // A landscape image in a portrait box, or the reverse, is fitted inside it: 3000 x 2000 has a
    // = 1.5, box 800 x 1000 has t = 0.8, so the width binds and the result is 800 x 533 after
    // truncation. With matching orientation the box itself is the result.
    case 7: {
        const double t = iCustomH > 0 ? double(iCustomW) / iCustomH : 0;
        const bool sameShape = (a >= 1 && t >= 1) || (a <= 1 && t <= 1);
        if (sameShape || t <= 0) {
            r = QSizeF(iCustomW, iCustomH);
        } else {
            // Image and box differ in orientation: the image's aspect fitted
            // into the box.
            r = a > t ? QSizeF(iCustomW, iCustomW / a) : QSizeF(a * iCustomH, iCustomH);
        }
        break;
    }
    case 8: r = QSizeF(s.width() / 2, s.height() / 2); break;
    case 9: r = QSizeF(s.width() / 4, s.height() / 4); break;
    // Limits the height alone: 3000 x 2000 with iCustomH 1000 becomes 1500 x 1000, while lower
    // images keep their size. Mode 11 does the same for the width.
    case 10:
        if (s.height() > iCustomH)
            r = QSizeF(s.width() * iCustomH / s.height(), iCustomH);
        break;
    case 11:
        if (s.width() > iCustomW)
            r = QSizeF(iCustomW, s.height() * iCustomW / s.width());
        break;
    case 12: r = limitPixels(s, 24000000); break;
    case 13: r = limitPixels(s, 12000000); break;
    case 14: r = limitPixels(s, 6000000); break;
    case 15: r = limitPixels(s, 2000000); break;
    default: break;
    }
    // Truncation rather than rounding keeps the result from exceeding the chosen limit.
    return QSizeF(std::trunc(r.width()), std::trunc(r.height()));
}

// A fixed quality wins; otherwise it follows the resize mode, lower for the 2048 and 1024 side
// limits. The mode counts only while bResize is set.
float SaveSettings::getJPEGQuality() const
{
    if (m_fixedQuality)
        return m_quality;
    if (bResize && iResizeMode == 4)
        return 0.85f;
    if (bResize && iResizeMode == 5)
        return 0.8f;
    return 0.93f;
}

// A value outside 0.1 to 1.0, such as 0, switches back to the automatic choice in getJPEGQuality.
void SaveSettings::setJPEGQuality(float q)
{
    if (q >= 0.1f && q <= 1.0f) {
        m_fixedQuality = true;
        m_quality = q;
    } else {
        m_fixedQuality = false;
    }
}

std::vector<uint8_t> SaveSettings::createOutputColorSpace(
    const std::vector<uint8_t>* source, const std::string& proPhotoIccPath) const
{
    // Modes 3 to 5 prefer the source's profile. An empty source profile yields sRGB, while a null
    // source falls through to the switch, where 4 and 5 act like 1 and 2, and 3 gives sRGB.
    if (iColorSpace > 2 && iColorSpace <= 5 && source && !source->empty())
        return *source;
    if (iColorSpace > 2 && iColorSpace <= 5 && source)
        return ColorManagement::sRGBProfileData();
    switch (iColorSpace) {
    case 1:
    case 4: {
        std::vector<uint8_t> icc;
        QFile file(QString::fromStdString(proPhotoIccPath));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            icc.assign(data.begin(), data.end());
        }
        // Testing the bytes read, not just the open, lets sRGB stand in for a file that is not an
        // RGB profile.
        if (ColorManagement::isRGBProfile(icc))
            return icc;
        return ColorManagement::sRGBProfileData();
    }
    case 2:
    case 5: return ColorManagement::adobeRGBProfileData();
    default: return ColorManagement::sRGBProfileData();
    }
}

void SaveSettings::disableOriginalColorSpace()
{
    // Maps 3, 4 and 5 to their counterparts 0, 1 and 2, so the source's profile is no longer used.
    if (iColorSpace > 2)
        iColorSpace -= 3;
}

// Resolution tags in tiff take precedence over the image's DPI, which takes precedence over
// iDefaultDPI; a default below 1 counts as 72. Both pointers must be valid.
void SaveSettings::updateResolution(ResolutionInfo* image, ResolutionInfo* tiff) const
{
    const double d = iDefaultDPI < 1 ? 72 : iDefaultDPI;
    double x = d, y = d;
    const bool hadX = tiff->hasXResolution;
    if (hadX)
        x = tiff->xResolution;
    else if (image->hasDpi)
        x = image->dpiWidth;
    if (tiff->hasYResolution) {
        y = tiff->yResolution;
    } else {
        y = image->hasDpi ? image->dpiHeight : d;
        // With neither tag present, both records are filled with the same values. Unit 2 means
        // inches in TIFF, so the centimetre conversion below is skipped.
        if (!hadX) {
            tiff->hasResolutionUnit = true;
            tiff->resolutionUnit = 2;
            tiff->hasXResolution = true;
            tiff->xResolution = x;
            tiff->hasYResolution = true;
            tiff->yResolution = y;
            image->hasDpi = true;
            image->dpiWidth = x;
            image->dpiHeight = y;
            return;
        }
    }
    // Unit 3 means per centimetre in TIFF, while the image record holds DPI: 118 becomes
    // trunc(299.72) = 299. The tiff record keeps its own values.
    if (tiff->hasResolutionUnit && tiff->resolutionUnit == 3) {
        x = std::trunc(x * 2.54);
        y = std::trunc(y * 2.54);
    }
    image->hasDpi = true;
    image->dpiWidth = x;
    image->dpiHeight = y;
}
