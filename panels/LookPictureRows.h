#pragma once
// The pictures of the sky and foliage look combos, given to rows by
// position: row firstRow + i gets names[i] whatever look it holds. The
// "@2x" files are taken when the primary screen's pixel ratio is 2 or more
// at the time of the call. GUI thread.

#include <QString>

class QComboBox;

namespace LookPictureRows {

extern const char* const kSky[6];
extern const char* const kGreen[5];
extern const char* const kBrown[5];

// The resource path of a picture: kind ("SKYENHANCE", "GREENFOLIAGE",
// "BROWNFOLIAGE"), name, hovered, high density.
QString path(const QString& kind, const QString& name, bool active, bool doubleSize);

// Starts reading every picture, for the primary screen's pixel ratio now,
// on a thread of its own, so that set() finds them read. Once per process.
void prefetch();

// Stores each picture as a QIcon (active and normal files) under
// Qt::UserRole of the rows that exist. The icons are made once per file
// and shared by every combo that shows them.
void set(QComboBox* combo, const char* kind, const char* const* names, int count, int firstRow);

} // namespace LookPictureRows
