// Linked into the test program whose screens have device pixel ratio 2;
// set before the application object exists.
#include <QByteArray>
#include <QtGlobal>

namespace {
const bool kScaledScreens = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();
} // namespace
