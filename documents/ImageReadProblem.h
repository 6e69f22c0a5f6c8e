#pragma once
// Why an image file cannot be read, in words for the person who opened it.
//
// describe() looks at the file as the engine would read it: whether it is
// there (a name the system cannot follow gets the system's reason), a
// regular file (a pipe, socket or device is named and not opened),
// readable and not empty, whether its first bytes are those of an image
// format the engine decodes, whether its header claims more pixels than
// the file can hold, whether a JPEG is in a colour model the engine
// refuses, and last whether its picture decodes at all. It answers an
// empty text when it finds nothing wrong. RAW and other camera files are
// only checked as files: their decoding is the engine's.
//
// describeFailedLoad() is for a file that the engine has refused: the
// reason describe() finds, or a general one, never empty.
//
// Both read the file (a whole decode at worst) and may run on any thread.

#include <QString>

class ImageReadProblem {
public:
    static QString describe(const QString& path);
    static QString describeFailedLoad(const QString& path);
};
