#pragma once
// One icon stored with a preset: the kind of representation ("svg",
// "builtIn", or any other format that is kept but not drawn) and its bytes.

#include <QByteArray>
#include <QString>

struct IconRepresentation {
    QString format;
    QByteArray data;
};

inline bool operator==(const IconRepresentation& a, const IconRepresentation& b)
{
    return a.format == b.format && a.data == b.data;
}
inline bool operator!=(const IconRepresentation& a, const IconRepresentation& b) { return !(a == b); }
