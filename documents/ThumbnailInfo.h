#pragma once
// One thumbnail a client wants rendered: the client's identifier of it and
// the parameter stack to render it with. The renderer never changes the
// stack; it corrects a working copy of it.

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>

#include "QVXMParams.h"

struct ThumbnailInfo {
    // Returned unchanged with the rendered image (for example the preset
    // or look the thumbnail shows).
    QVariant uid;
    // Shared with the requester; a null stack renders a null image.
    QSharedPointer<QVXMParams> params;
};

Q_DECLARE_METATYPE(ThumbnailInfo)
