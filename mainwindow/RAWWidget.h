#pragma once
// The RAW panel of the RAW editor window, as the window uses it: a record
// shown and written back, the image's RAW properties, and changed() after
// each edit. This one keeps the record it was shown and writes back its
// development members. GUI thread.

#include "GenericToolWidget.h"

#include <QSharedPointer>
#include <QString>

struct VXMRAWParams;

class RAWWidget : public GenericToolWidget {
    Q_OBJECT
public:
    explicit RAWWidget(QWidget* parent = nullptr);
    ~RAWWidget() override;

    // The shown development members into params; nothing when null.
    void fillParamsRaw(QSharedPointer<VXMRAWParams> params);
    // Shows params; nothing when null. Emits nothing.
    void readParamsRaw(QSharedPointer<VXMRAWParams> params);
    // After a development: takes the temperature and tint it used.
    void postApplyRaw(QSharedPointer<VXMRAWParams> params);
    void setRawProperties(bool supported, QString camera, QString lens);

signals:
    void changed();

private:
    QSharedPointer<VXMRAWParams> m_shown;
    bool m_isRawSupported = false;
    QString m_camera;
    QString m_lens;
};
