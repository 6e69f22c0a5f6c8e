#pragma once
// Shared helpers of the analytics-text and SDK-export tests: records with
// every correction switched on, golden files in data/ and captured
// warnings.

#include "QVXMParams.h"
#include "VXMParams.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace ParamExportTest {

inline VXMParams zeroRecord()
{
    VXMParams p;
    std::memset(&p, 0, sizeof(p));
    return p;
}

inline VXM_GUID guidOf(uint8_t first)
{
    VXM_GUID g;
    for (int i = 0; i < 16; ++i)
        g.data[i] = uint8_t(first + 16 * i);
    return g;
}

// Every correction group on (93 to 102 and 104).
inline void groupsOn(VXMParams& p)
{
    p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupFace = p.bGroupEyes = true;
    p.bGroupSkin = p.bGroupMakeup = p.bGroupLooks = p.bGroupPreprocess = p.bGroupQuickCorrect = true;
    p.bGroupSkintone = true;
}

// A main layer with every correction on, its values spread over the
// buckets, modes and looks set.
inline VXMParams everyCorrectionOn()
{
    VXMParams p = zeroRecord();
    groupsOn(p);
    p.ASSOn = true;
    p.tintOn = true;
    p.tintMethod = 2;
    p.fTintScale = 0.75f;
    p.TCCOn = true;
    p.iTCC = 60;
    p.exposureOn = true;
    p.aggressive = 2;
    p.governor = 140;
    p.MinStrength = 20;
    p.iStrength = 120;
    p.contrastOn = true;
    p.fContrast = 0.9f;
    p.sharpenOn = true;
    p.shrp_scal_1 = 1.2f;
    p.skinToneCorrectionOn = true;
    p.fSkinToneScale = 1.0f;
    p.DCFOn = true;
    p.DCF = 1;
    p.lightDiffusionOn = true;
    p.noiseRemovalOn = true;
    p.presetNumber = 3;
    p.noiseStrength = -12;
    p.noiseDetail = 4;
    p.iNoiseSensitivity = 2;
    p.redeye = 1;
    p.contrastMode = 1;
    p.skinDepthOn = true;
    p.iSkinDepth = 150;
    p.skinDepthBias = 3;
    p.fbSmoothOn = true;
    p.iFlawraSmooth = 34;
    p.fbSmoothMode = 1;
    p.fbSmoothType = 2;
    p.fbTeethOn = true;
    p.iTeeth = 100;
    p.fbFaceSlimOn = true;
    p.iFaceslim = 70;
    p.fbEyeEnhanceOn = true;
    p.iEyeenh = 45;
    p.fbEyeEnlargeOn = true;
    p.iEyeenl = 67;
    p.fbEyeCirclesOn = true;
    p.iEyecirc = 20;
    p.fbCatchlightOn = true;
    p.iCatchlight = 99;
    p.fbBlemishOn = true;
    p.iBlemish = 10;
    p.fbDeflashOn = true;
    p.iDeflash = 5;
    p.fbCatchlightMode = 2;
    p.fbSkinToningOn = true;
    p.iSkinToning = 80;
    p.fbSkinToningMode = 1;
    p.fbSkinToningType = 3;
    p.fbBlushOn = true;
    p.iBlush = 55;
    p.fbLipSharpOn = true;
    p.iLipSharpen = 30;
    p.fbLipSharpType = 1;
    p.iDynamicRangeMode = 1;
    p.inLUT = guidOf(0x01);
    p.binLUT = true;
    p.outLUT = guidOf(0x02);
    p.boutLUT = true;
    p.iOutLUTstrength = 100;
    p.iInLUTstrength = 35;
    p.iBlackEnhance = 12;
    p.bMascara = true;
    p.iMascara = 40;
    p.bFAE = true;
    p.bPreprocessEV = true;
    p.iPreprocessEV = 15;
    p.bBuiltinOutLutVibrancy = true;
    p.iBuiltinOutLutVibrancy = 40;
    p.bBuiltinInLutSky = true;
    p.guidBuiltinInlutSky = guidOf(0x03);
    p.iBuiltinInLutSky = 70;
    p.bNeutralDensity = true;
    p.iNeutralDensity = 60;
    p.bBuiltinInLutFoliage = true;
    p.guidBuiltinInlutFoliageGreen = guidOf(0x04);
    p.iBuiltinInLutFoliageGreen = 25;
    p.guidBuiltinInlutFoliageBrown = guidOf(0x05);
    p.iBuiltinInLutFoliageBrown = 90;
    p.iLightDiffusion = 66;
    p.iFidelity = 50;
    p.iDeltaR = 3;
    p.iDeltaG = -2;
    p.iDeltaB = 1;
    p.iFinishPositiveContrast = 80;
    p.bFinishPositiveContrast = true;
    p.iHighlightPreservation = 45;
    p.bHighlightPreservation = true;
    p.iLocalContrast = 40;
    p.bLocalContrast = true;
    p.iOutLUTcontrast = 10;
    p.iOutLUTsaturation = -10;
    p.bSkintone = true;
    p.iSkintoneType = 2;
    p.iSkintoneStrengthLut = 50;
    p.iSkintoneStrengthExposure = 30;
    p.bSkintoneAuto = true;
    p.iSkintoneAutoStrength = 60;
    p.bSplitColor = true;
    p.iSplitColorWarm = 20;
    p.iSplitColorCold = -15;
    p.bSelectiveColor = true;
    for (int i = 0; i < 8; ++i)
        p.selectiveColor[i] = { 45 * i, 45 * i + 10, 45 * i + 30, 45 * i + 40, i - 4, 2 * i, -i };
    return p;
}

// A finishing or graduated-filter layer with its finishing values and
// looks set; every other finishing switch on.
inline VXMParams layerRecord(int layer, bool enabled)
{
    VXMParams p = zeroRecord();
    groupsOn(p);
    p.bGroupFinishing = enabled;
    int32_t* values = &p.iFinishTemp;
    bool* switches = &p.bFinishTemp;
    for (int k = 0; k < 10; ++k) {
        values[k] = (k + 1) * (k % 2 ? -1 : 1) + 10 * layer;
        switches[k] = k % 5 != 4;
    }
    p.bBuiltinInLutSky = true;
    p.guidBuiltinInlutSky = guidOf(uint8_t(0x06 + layer));
    p.iBuiltinInLutSky = 10 * layer + 5;
    p.bBuiltinInLutFoliage = layer != 2;
    p.guidBuiltinInlutFoliageGreen = guidOf(uint8_t(0x09 + layer));
    p.iBuiltinInLutFoliageGreen = 10 * layer + 6;
    p.guidBuiltinInlutFoliageBrown = guidOf(uint8_t(0x0c + layer));
    p.iBuiltinInLutFoliageBrown = 10 * layer + 7;
    return p;
}

inline VXMMask maskRecord(uint32_t type, float shift, bool invert)
{
    VXMMask m;
    std::memset(&m, 0, sizeof(m));
    m.type = type;
    m.centerX = 0.3f + shift;
    m.centerY = 0.45f;
    m.width = 0.8f;
    m.height = 1.0f / 3.0f;
    m.radius = 0.125f;
    m.feather = 0.05f;
    m.angle = -12.5f;
    m.transparency = 0.0f;
    m.invert = invert;
    return m;
}

// A four-layer stack with every section of the export populated: layer 0
// every correction on with the dynamic step, layer 1 an enabled radial
// filter, layer 2 a disabled top filter, layer 3 the enabled finishing
// tools.
inline void fillEverySection(QVXMParams& stack)
{
    stack.params[0] = everyCorrectionOn();
    stack.params[0].bDynamic = true;
    stack.params[0].iDynamic = 40;
    stack.params[0].iDynamicWB = 10;
    for (int layer = 1; layer <= 3; ++layer)
        stack.params[layer] = layerRecord(layer, layer != 2);
    stack.masks[0] = maskRecord(1, 0.0f, false);
    stack.masks[1] = maskRecord(2, 0.1f, false);
    stack.masks[2] = maskRecord(3, 0.2f, true);
    stack.masks[3] = maskRecord(5, 0.3f, false);
}

// Golden files live in the test's data/ folder. With
// LUMVANE_UPDATE_GOLDEN=1 in the environment the tests write them anew
// instead of comparing (then review the diff and commit).
inline bool updatingGolden()
{
    return qEnvironmentVariableIntValue("LUMVANE_UPDATE_GOLDEN") == 1;
}

inline QString goldenPath(const char* name)
{
    return QStringLiteral(PARAMEXPORT_TEST_DATA "/") + QLatin1String(name);
}

inline QByteArray readGolden(const char* name)
{
    QFile f(goldenPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeGolden(const char* name, const QByteArray& data)
{
    QFile f(goldenPath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// Qt's default locale and the C library's set to German while an object
// lives: a decimal comma and grouping with full stops.
class GermanLocale {
public:
    GermanLocale()
        : m_qt(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_c = previous ? previous : "C";
        m_haveC = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_c.c_str());
        QLocale::setDefault(m_qt);
    }
    bool cLibraryIsGerman() const { return m_haveC; }

private:
    QLocale m_qt;
    std::string m_c;
    bool m_haveC = false;
};

// Warnings of the "looks.paramexport" category while an object lives.
class CapturedWarnings {
public:
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::handler); lines().clear(); }
    ~CapturedWarnings() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && context.category && std::strcmp(context.category, "looks.paramexport") == 0)
            lines().append(message);
    }
    QtMessageHandler m_previous;
};

} // namespace ParamExportTest
