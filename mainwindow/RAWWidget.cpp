/*
 * Keeps its own copy of the record last shown, refreshes temperature and tint in it after a
 * development, and writes its development members into the record a caller passes.
 */
#include "RAWWidget.h"

#include "QVXMPlatform.h"
#include "VXMRecords.h"

RAWWidget::RAWWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_shown(QSharedPointer<VXMRAWParams>::create())
{
    QVXMPlatform::initializeDefaultRawParams(m_shown);
}

RAWWidget::~RAWWidget() = default;

void RAWWidget::fillParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    if (!params)
        return;
    const VXMRAWParams& s = *m_shown;
    // A supported image gets the flag on even if the shown record has it off, so setRawProperties
    // has to come first.
    params->bUseRawParams = s.bUseRawParams || m_isRawSupported;
    params->bLensCorrection = s.bLensCorrection;
    params->bExposure = s.bExposure;
    params->fExposure = s.fExposure;
    params->bHighlights = s.bHighlights;
    params->iHighlights = s.iHighlights;
    params->bFillLight = s.bFillLight;
    params->dFillLight = s.dFillLight;
    params->bWhiteBalance = s.bWhiteBalance;
    params->iWhiteBalance = s.iWhiteBalance;
    params->iTemperature = s.iTemperature;
    params->iTint = s.iTint;
}

void RAWWidget::readParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    if (params)
        m_shown = QSharedPointer<VXMRAWParams>::create(*params);
}

void RAWWidget::postApplyRaw(QSharedPointer<VXMRAWParams> params)
{
    if (!params)
        return;
    m_shown->iTemperature = params->iTemperature;
    m_shown->iTint = params->iTint;
}

void RAWWidget::setRawProperties(bool supported, QString camera, QString lens)
{
    m_isRawSupported = supported;
    m_camera = camera;
    m_lens = lens;
}
