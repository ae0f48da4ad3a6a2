#pragma once

// The notice that a new grid icon size was stored; the pages that show a
// grid listen to it while they are open.

#include <QObject>

#include "orbelin_export.h"

namespace orbelin {

// A change notifier without a value: listeners connect to notified() and
// read what changed themselves.
class ORBELIN_EXPORT SimpleNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Tells every listener connected now, one after another.
    void notify() { emit notified(); }

signals:
    void notified();
};

// The one notifier, fired after a new grid icon size has been stored.
// Made on first use, kept for the life of the process.
ORBELIN_EXPORT SimpleNotifier &gridIconSizeChanged();

} // namespace orbelin
