#include "FDFacesLayer.h"

#include <QGraphicsRectItem>
#include <QPen>

#include "QVXMPlatform.h"

FDFacesLayer::FDFacesLayer(QVXMPlatform* platform, QGraphicsItem* parent)
    : QGraphicsItemGroup(parent)
    , m_platform(platform)
{
    VXM_FACE_FD* list = nullptr;
    int count = 0;
    if (!m_platform || m_platform->getFaceListFD(&list, &count) != 0 || !list)
        return;
    QPen red(Qt::red, 1);
    red.setCosmetic(true);
    QPen green(Qt::green, 1);
    green.setCosmetic(true);
    // Made as children first: addToGroup() keeps a box's scene place, and
    // a parentless box would land untransformed on a turned or flipped
    // image item.
    auto addBox = [this](const int32_t* c, const QPen& pen) {
        auto* box = new QGraphicsRectItem(c[0], c[1], c[2], c[3], this);
        box->setPen(pen);
        box->setBrush(Qt::NoBrush);
        addToGroup(box);
    };
    for (int i = 0; i < count; ++i) {
        const VXM_FACE_FD& f = list[i];
        addBox(f.coords, f.flag1 ? green : red);
        addBox(f.coords + 4, f.flag2 ? red : green);
        addBox(f.coords + 8, f.flag2 ? red : green);
    }
}
