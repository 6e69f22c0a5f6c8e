/*
 * Mirrors a face list model as child items, kept by face id in m_items. Model signals add, update,
 * delete or rebuild the items, while the items' signals go straight to the model, so an eye drag
 * comes back to the item by way of the model. Presses on the layer itself go to addEye(), and
 * m_placingLeftEye remembers which eye the following moves belong to.
 */
#include "SFBFacesLayer.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include "SFBFaceItem.h"
#include "SFBFacesModel.h"

SFBFacesLayer::SFBFacesLayer(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

SFBFacesLayer::~SFBFacesLayer()
{
    closeConnections();
}

// The layer is no QObject, so Qt can't drop these lambda connections when it dies; left open, they
// would call into a deleted layer.
void SFBFacesLayer::closeConnections()
{
    for (const QMetaObject::Connection& c : qAsConst(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

QRectF SFBFacesLayer::boundingRect() const
{
    return QRectF(0, 0, m_targetSize.width(), m_targetSize.height());
}

void SFBFacesLayer::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

void SFBFacesLayer::setTargetSize(QSizeF size)
{
    if (qFuzzyCompare(size.width(), m_targetSize.width()) && qFuzzyCompare(size.height(), m_targetSize.height()))
        return;
    prepareGeometryChange();
    m_targetSize = size;
}

void SFBFacesLayer::setSFBFacesModel(SFBFacesModel* model)
{
    closeConnections();
    m_model = model;
    rebuild();
    if (!model)
        return;
    m_connections << QObject::connect(model, &SFBFacesModel::requestFacelistChange, [this] { rebuild(); });
    m_connections << QObject::connect(model, &SFBFacesModel::requestFaceChange, [this](SFBFace face) {
        if (SFBFaceItem* item = m_items.value(face.id))
            item->updateFace(face.face);
    });
    m_connections << QObject::connect(
        model, &SFBFacesModel::requestFaceAdd, [this](SFBFace face) { addFaceItem(face); });
    m_connections << QObject::connect(model, &SFBFacesModel::requestFaceDelete, [this](int faceId) {
        delete m_items.take(faceId);
    });
}

void SFBFacesLayer::setZoom(double zoom)
{
    // Kept for face items that are added later.
    m_zoom = zoom;
    for (SFBFaceItem* item : qAsConst(m_items))
        item->setZoom(zoom);
}

void SFBFacesLayer::rebuild()
{
    if (!m_model)
        return;
    // The list is a copy, because each delete changes the layer's children.
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (QGraphicsScene* s = scene())
            s->removeItem(child);
        delete child;
    }
    m_items.clear();
    for (const SFBFace& face : m_model->faces())
        addFaceItem(face);
}

// Expects an id that isn't in m_items yet. The connections made here need no entry in
// m_connections: both ends are QObjects, and Qt drops them when either is deleted.
void SFBFacesLayer::addFaceItem(const SFBFace& face)
{
    auto* item = new SFBFaceItem(face.id, face.face, this);
    item->setZoom(m_zoom);
    m_items.insert(face.id, item);
    if (m_model) {
        SFBFacesModel* model = m_model;
        QObject::connect(item, &SFBFaceItem::requestEditStart, model, &SFBFacesModel::startFaceEdit);
        QObject::connect(item, &SFBFaceItem::requestEyeMove, model, &SFBFacesModel::moveEye);
        QObject::connect(item, &SFBFaceItem::requestEditEnd, model, &SFBFacesModel::endFaceEdit);
    }
}

void SFBFacesLayer::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Without a model the press counts as refused and takes the last branch, like a press the
    // model turns down.
    const quint16 code = m_model ? m_model->addEye(roundedImagePoint(event->pos())) : quint16(SFBFacesModel::EYE_REFUSED);
    if (code == SFBFacesModel::LEFT_EYE_PLACED)
        m_placingLeftEye = true;
    else if (code == SFBFacesModel::RIGHT_EYE_PLACED)
        m_placingLeftEye = false;
    else {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    // The accepted press makes the layer the mouse grabber, so the moves that drag the new eye and
    // the release that ends the edit arrive here.
    event->accept();
}

void SFBFacesLayer::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_model)
        m_model->moveEye(m_model->currentlyAddedFaceId(), m_placingLeftEye, roundedImagePoint(event->pos()));
}

void SFBFacesLayer::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (m_model)
        m_model->endFaceEdit(m_model->currentlyAddedFaceId());
}
