#pragma once
// Which editing overlays are active: the crop tool and the face overlays.
// Tool panels set the flags; views redraw on the signals. Every setter
// emits, also when nothing changes. GUI thread only.

#include <QObject>

class AppStateManager : public QObject {
    Q_OBJECT
public:
    struct ApplicationState {
        bool cropOn = false;
        bool faceSelectionOn = false;
        bool controlPointsOn = false;
        bool faceDetectionOn = false;
    };

    // The process-wide object, made on first use.
    static AppStateManager* instance();

    bool cropOn() const;
    bool faceSelectionOn() const;
    bool controlPointsOn() const;
    bool faceDetectionOn() const;

    void setCropOn(bool on);
    void setFaceState(bool faceSelection, bool controlPoints, bool faceDetection);
    void setFaceDetectionOn(bool on);

signals:
    void faceStateChanged();
    void cropStateChanged();

private:
    AppStateManager() = default;

    ApplicationState m_state;
};
