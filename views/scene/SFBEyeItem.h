#pragma once
// The marker of one eye: a yellow disc 20 units across around its
// position, scaled by its face item to keep 20 view pixels at every zoom.

#include <QGraphicsEllipseItem>

class SFBEyeItem : public QGraphicsEllipseItem {
public:
    explicit SFBEyeItem(QGraphicsItem* parent = nullptr);
    ~SFBEyeItem() override;
};
