#pragma once

// The state of a labelled on/off row. The row reads its first position
// once; a tap on the row or on its switch tells the page first and then
// shows the new position.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT SwitchRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Taken as the shown position the first time it is set, ignored after.
    Q_PROPERTY(bool initValue READ initValue WRITE setInitValue NOTIFY initValueChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    using QObject::QObject;

    bool initValue() const { return m_initValue; }
    void setInitValue(bool value);
    bool enabled() const { return m_enabled; }

    // A tap: starts setEnable and returns at once.
    Q_INVOKABLE void onTap(bool value);
    // Tells the page, then shows the position.
    QCoro::Task<void> setEnable(bool value);

signals:
    // The row's callback; runs before enabled changes.
    void changed(bool value);
    void initValueChanged();
    void enabledChanged();

private:
    bool m_initValue = false;
    bool m_enabled = false;
    bool m_initialised = false;
};

} // namespace orbelin
