#pragma once
// The editable face list of one image document. It mirrors the engine's
// face list, keeps a working state beside the accepted one for each face,
// hands accepted edits and new faces to the engine and announces every
// change. Engine faces have positive ids; a face being added has a
// negative temporary id until the engine takes it. GUI thread only; the
// engine calls are synchronous.

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include "SFBFace.h"
#include "VxmImage.h"

class ImageModel;
class QVXMPlatform;

class SFBFacesModel : public QObject {
    Q_OBJECT

public:
    // Holds a reference to image, which stays alive as long as the model.
    explicit SFBFacesModel(SharedVxmImage image, QObject* parent = nullptr);
    ~SFBFacesModel() override;

    // Merges the engine's list into the model and announces the list.
    void loadFromPlatform();
    // Drops manual edits and added faces; the engine detects again.
    void reset();
    // Not owned; with a crop only faces with an eye inside it are shown.
    void setImageModel(ImageModel* model);
    ImageModel* imageModel() const { return m_imageModel; }

    QList<SFBFace> getShownFaces() const;
    QList<SFBFace> faces() const { return getShownFaces(); }
    // Why the engine's face search failed, as the platform last said; empty
    // when it ran (found faces or none) or did not run.
    QString searchFailure() const { return m_searchFailure; }
    // The shown faces' accepted id, box, angle and eyes, all else zero.
    QList<VXM_FACE> visibleVXMFaces() const;
    // A default record when there is no such face.
    SFBFace face(int faceId) const;
    bool isAddingFaces() const { return m_addingFaces; }
    QVXMPlatform* platform() const;
    int currentlyAddedFaceId() const { return m_currentlyAddedFaceId; }

    // Codes of addEye.
    enum AddEyeResult : quint16 { LEFT_EYE_PLACED = 0, RIGHT_EYE_PLACED = 1, EYE_REFUSED = 2 };

signals:
    void requestFacelistChange();
    void requestFaceChange(SFBFace face);
    void requestFaceAdd(SFBFace face);
    void requestFaceDelete(int faceId);
    void requestFaceCreationChange(bool isCreating);
    void facesUpdated(QList<VXM_FACE> faces);

public slots:
    void startFaceEdit(int faceId);
    void moveEye(int faceId, bool isLeft, VXM_POINT newPos);
    // Keeps the edit unless the box overlaps another face's box or the
    // engine refuses it; otherwise the face returns to its accepted state.
    void endFaceEdit(int faceId);
    void startFaceCreation();
    quint16 addEye(VXM_POINT pos);
    // accept hands the face to the engine; a face without both eyes, or
    // one the engine refuses, is dropped.
    void endFaceCreation(int faceId, bool accept);
    // The model only: the engine is not told.
    void removeFace(int faceId);

private:
    // Weak: the model is a child of its document, so a strong reference
    // would keep a closed document alive for ever.
    QWeakPointer<VxmImage> m_image;
    ImageModel* m_imageModel = nullptr;
    QMap<int, SFBFace> m_faces;
    QString m_searchFailure;
    bool m_addingFaces = false;
    int m_currentlyAddedFaceId = -1;
    int m_lastTemporaryId = -10;
    QList<QMetaObject::Connection> m_imageModelConnections;
};
