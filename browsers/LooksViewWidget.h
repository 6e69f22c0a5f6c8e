#pragma once
// The Looks panel, the only panel of the Looks tab: so far only what the
// editing window calls. The strength is kept; fillParams and readParams
// change nothing yet. GUI thread.

#include <QList>
#include <QString>
#include <QWidget>
#include <string>

#include "VXMParamsFill.h"

class LookGroup;
class QToolButton;
class QVXMPlatform;

class LooksViewWidget : public QWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit LooksViewWidget(QWidget* parent = nullptr);
    ~LooksViewWidget() override;

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;

    void refreshExpandedState();
    int strength() const { return m_strength; }
    void setOutputLooks(QList<LookGroup*> groups);
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // Folds an unfolded panel and unfolds a folded one; the header button
    // follows and the state is stored under "ShowLooksPanel".
    void pressOnKeyboard();
    // Writes the favourite looks into the settings group "favorite-looks".
    void saveFavorites() const;

public slots:
    // Keeps the value and announces changed(moving).
    void setStrength(int value, bool moving);

signals:
    void changed(bool moving);
    void appEventGenerated(std::string category, std::string name);

private:
    void showToggled(bool shown);

    QToolButton* m_showButton;
    int m_strength;
};
