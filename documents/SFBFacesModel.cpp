/*
 * Keeps a map of faces by id, each with a working record that edits change and an accepted record
 * to fall back on. Edits run startFaceEdit, moveEye, endFaceEdit; a new face runs
 * startFaceCreation, addEye twice, endFaceCreation. The end calls are where the engine is asked,
 * and its answer decides which record survives. Views follow through the signals and see a list
 * filtered by the image model's crop.
 */
#include "SFBFacesModel.h"

#include <QRectF>

#include "ImageModel.h"
#include "QVXMPlatform.h"

namespace {

QRectF boxOf(const VXM_FACE& f)
{
    return QRectF(f.x, f.y, f.width, f.height);
}

} // namespace

SFBFacesModel::SFBFacesModel(SharedVxmImage image, QObject* parent)
    : QObject(parent)
    , m_image(image)
{
    qRegisterMetaType<SFBFace>();
    qRegisterMetaType<VXM_POINT>();
    qRegisterMetaType<QList<VXM_FACE>>();
    // Nothing can be connected to this object yet, so the signals of this first load reach no one;
    // a view has to read the list itself.
    loadFromPlatform();
}

SFBFacesModel::~SFBFacesModel()
{
    for (const QMetaObject::Connection& c : qAsConst(m_imageModelConnections))
        disconnect(c);
}

// The strong reference ends with this call, so the pointer is good only while something else holds
// the image. Null once the image is gone.
QVXMPlatform* SFBFacesModel::platform() const
{
    const SharedVxmImage image = m_image.toStrongRef();
    return image ? image->platform() : nullptr;
}

void SFBFacesModel::loadFromPlatform()
{
    VXM_FACE* list = nullptr;
    int count = 0;
    QVXMPlatform* p = platform();
    m_searchFailure = p ? p->faceSearchFailure() : QString();
    if (p && p->getFaceList(&list, &count) == 0) {
        for (int i = 0; list && i < count; ++i) {
            SFBFace f;
            f.face = list[i];
            f.acceptedFace = list[i];
            f.inPlatform = true;
            f.id = list[i].id;
            // A face with a known id is overwritten, working edits included. Faces the engine does
            // not list stay, which is why reset() clears the map first.
            m_faces.insert(f.id, f);
        }
    }
    emit requestFacelistChange();
    emit facesUpdated(visibleVXMFaces());
}

void SFBFacesModel::reset()
{
    m_faces.clear();
    if (QVXMPlatform* p = platform())
        p->ResetFaces();
    loadFromPlatform();
}

void SFBFacesModel::setImageModel(ImageModel* model)
{
    // Setting the same model again must not connect its signals twice.
    if (model == m_imageModel)
        return;
    for (const QMetaObject::Connection& c : qAsConst(m_imageModelConnections))
        disconnect(c);
    m_imageModelConnections.clear();
    m_imageModel = model;
    if (model) {
        m_imageModelConnections << connect(model, &QObject::destroyed, this, [this] { m_imageModel = nullptr; });
        // The crop decides which faces are shown, so a crop change counts as a change of the list.
        m_imageModelConnections << connect(
            model, &ImageModel::requestCropChange, this, &SFBFacesModel::requestFacelistChange);
    }
}

QList<SFBFace> SFBFacesModel::getShownFaces() const
{
    if (!m_imageModel || !m_imageModel->hasCrop())
        return m_faces.values();
    // Eyes are stored in untransformed pixels, so they are mapped through the view before being
    // compared with the crop.
    const QTransform view = m_imageModel->viewTransform();
    const QRectF crop = m_imageModel->cropRectFullRes();
    QList<SFBFace> shown;
    for (const SFBFace& f : m_faces) {
        const QPointF left = view.map(QPointF(f.face.eye1X, f.face.eye1Y));
        const QPointF right = view.map(QPointF(f.face.eye2X, f.face.eye2Y));
        if (crop.contains(left) || crop.contains(right))
            shown << f;
    }
    return shown;
}

QList<VXM_FACE> SFBFacesModel::visibleVXMFaces() const
{
    QList<VXM_FACE> out;
    for (const SFBFace& f : getShownFaces()) {
        VXM_FACE v;
        std::memset(&v, 0, sizeof v);
        // The crop filter looked at the working eyes, but the values handed out are the accepted
        // ones, so an unfinished edit does not leak into them.
        const VXM_FACE& a = f.acceptedFace;
        v.id = a.id;
        v.x = a.x;
        v.y = a.y;
        v.width = a.width;
        v.height = a.height;
        v.roll = a.roll;
        v.eye1X = a.eye1X;
        v.eye1Y = a.eye1Y;
        v.eye2X = a.eye2X;
        v.eye2Y = a.eye2Y;
        out << v;
    }
    return out;
}

SFBFace SFBFacesModel::face(int faceId) const
{
    return m_faces.value(faceId, SFBFace());
}

void SFBFacesModel::startFaceEdit(int faceId)
{
    auto it = m_faces.find(faceId);
    if (it != m_faces.end())
        it->editing = true;
}

void SFBFacesModel::moveEye(int faceId, bool isLeft, VXM_POINT newPos)
{
    auto it = m_faces.find(faceId);
    if (it == m_faces.end())
        return;
    VXM_FACE& f = it->face;
    if (isLeft) {
        f.eye1X = newPos.x;
        f.eye1Y = newPos.y;
    } else {
        f.eye2X = newPos.x;
        f.eye2Y = newPos.y;
    }
    // The box and angle are derived from both eyes. After the first eye of a new face the box is
    // still 0 by 0, and the second eye gives it its size.
    if (SFBFace::isLeftEyeSet(f) && SFBFace::isRightEyeSet(f))
        QVXMPlatform::updateFaceRectAndAngle(&f);
    emit requestFaceChange(*it);
}

void SFBFacesModel::endFaceEdit(int faceId)
{
    auto it = m_faces.find(faceId);
    if (it == m_faces.end())
        return;
    bool rejected = false;
    const QRectF box = boxOf(it->face);
    for (auto other = m_faces.cbegin(); other != m_faces.cend(); ++other) {
        // Compares with the other faces' working boxes. Boxes that only share an edge do not
        // intersect: x 0 to 100 beside x 100 to 150 passes. A box without width or height
        // intersects nothing.
        if (other.key() != faceId && box.intersects(boxOf(other->face))) {
            rejected = true;
            break;
        }
    }
    // A temporary face has a negative id the engine does not know, so its edit is accepted here
    // without asking. For an engine face, a missing platform counts as a refusal.
    if (!rejected && faceId >= 0) {
        QVXMPlatform* p = platform();
        rejected = !p || p->replaceFace(&it->face) != 0;
    }
    if (rejected)
        it->face = it->acceptedFace;
    else
        it->acceptedFace = it->face;
    it->editing = false;
    emit requestFaceChange(*it);
    emit facesUpdated(visibleVXMFaces());
}

void SFBFacesModel::startFaceCreation()
{
    // Counts down from -10, so the first temporary id is -11 and the next -12; none meets -1, the
    // id of an empty record.
    --m_lastTemporaryId;
    SFBFace f;
    f.editing = true;
    f.inPlatform = false;
    f.id = m_lastTemporaryId;
    m_faces.insert(f.id, f);
    m_currentlyAddedFaceId = f.id;
    m_addingFaces = true;
    emit requestFaceCreationChange(true);
    emit requestFaceAdd(f);
}

quint16 SFBFacesModel::addEye(VXM_POINT pos)
{
    if (!m_addingFaces)
        return EYE_REFUSED;
    // removeFace or reset may have dropped the face while it was being added.
    auto it = m_faces.find(m_currentlyAddedFaceId);
    if (it == m_faces.end())
        return EYE_REFUSED;
    for (auto other = m_faces.cbegin(); other != m_faces.cend(); ++other) {
        // The edges count as inside: with a box from x 100 to 150, a point at x 150 within its
        // height is refused.
        if (other.key() != m_currentlyAddedFaceId && boxOf(other->face).contains(QPointF(pos.x, pos.y)))
            return EYE_REFUSED;
    }
    // The eyes are filled in a fixed order, left then right; a further point is refused.
    if (!SFBFace::isLeftEyeSet(it->face)) {
        moveEye(m_currentlyAddedFaceId, true, pos);
        return LEFT_EYE_PLACED;
    }
    if (!SFBFace::isRightEyeSet(it->face)) {
        moveEye(m_currentlyAddedFaceId, false, pos);
        return RIGHT_EYE_PLACED;
    }
    return EYE_REFUSED;
}

void SFBFacesModel::endFaceCreation(int faceId, bool accept)
{
    auto it = m_faces.find(faceId);
    if (it == m_faces.end())
        return;
    m_addingFaces = false;
    emit requestFaceCreationChange(false);
    // A face without both eyes would reach the engine with an empty box:
    // it is dropped as a refused one is.
    QVXMPlatform* p = platform();
    if (accept && it->isValid() && p) {
        VXM_FACE copy = it->face;
        if (p->addFaces(&copy, 1) == 0) {
            SFBFace added;
            added.face = copy;
            added.acceptedFace = copy;
            added.inPlatform = true;
            // The id is read from copy after addFaces, so the face moves from its temporary key,
            // say -11, to the one the engine's record carries.
            added.id = copy.id;
            m_faces.insert(added.id, added);
            emit requestFaceAdd(added);
        }
    }
    // The temporary entry goes whether or not the engine took the face; an accepted one already
    // stands under its new id.
    m_faces.remove(faceId);
    emit requestFaceDelete(faceId);
    emit facesUpdated(visibleVXMFaces());
}

void SFBFacesModel::removeFace(int faceId)
{
    // A later loadFromPlatform brings the face back if the engine still lists it.
    m_faces.remove(faceId);
    emit requestFaceDelete(faceId);
}
