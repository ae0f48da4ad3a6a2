#pragma once

// Material's elevation shadows as a few layered rounded rectangles: each of
// the style's three shadows for an elevation becomes rings that grow by a
// pixel or two, each faint, so that together they fade out as the blur
// does. Both of Qt Quick's renderers draw rectangles, where the style's own
// shadows are a shader effect that the software renderer does not draw.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "orbelin_export.h"

namespace orbelin {

// One rectangle of a shadow: how far it reaches past the rectangle it lies
// under on every side, how far down it is moved, and its alpha.
struct ShadowRing {
    double grow;
    double offset;
    double alpha;
};

ORBELIN_EXPORT std::vector<ShadowRing> elevationShadowRings(int elevation);

class ORBELIN_EXPORT ElevationShadows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The rings as maps with "grow", "offset", "alpha" and "color", the
    // ring's black at its alpha.
    Q_INVOKABLE QVariantList rings(int elevation) const;
};

} // namespace orbelin
