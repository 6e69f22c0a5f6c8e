#pragma once
// The output looks that ship in the resources folder reach the looks
// catalogue through the user's looks folder: each shipped group folder is
// copied there when the user's folder has none of that name yet. Nothing
// the user has is replaced.

#include <QString>

// Copies every group folder of shipped (one level of folders holding the
// .cube files and localize.xml) into installed that installed lacks; each
// folder appears whole or not at all. Returns the number of folders copied,
// -1 when one could not be copied.
int installShippedLooks(const QString& shipped, const QString& installed);
