#pragma once

// The state of a labelled drop-down row that picks one of several integer
// values. The row reads its first value once; from then on only the user's
// picks change it, and each pick tells the page before the row shows it.

#include <QObject>
#include <QPair>
#include <QProperty>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT SelectRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each entry: {label (text), value (integer)}, in the drop-down's order.
    Q_PROPERTY(QVariantList options READ options WRITE setOptions NOTIFY optionsChanged BINDABLE bindableOptions)
    // Taken as the shown value the first time it is set, ignored after.
    Q_PROPERTY(int initValue READ initValue WRITE setInitValue NOTIFY initValueChanged)
    Q_PROPERTY(int value READ value NOTIFY valueChanged BINDABLE bindableValue)
    // The option that shows value, or -1 when none does: a binding over the
    // options and the value.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged BINDABLE bindableCurrentIndex)

public:
    explicit SelectRowState(QObject *parent = nullptr);

    // Options as the settings page makes them: each value labelled by its
    // decimal digits.
    static QVariantList optionsOf(const QList<int> &values);
    // Options from (label, value) pairs, in order.
    static QVariantList optionsOf(const QList<QPair<QString, int>> &labelled);

    QVariantList options() const { return m_options; }
    void setOptions(const QVariantList &options) { m_options = options; }
    QBindable<QVariantList> bindableOptions() { return &m_options; }
    int initValue() const { return m_initValue; }
    void setInitValue(int value);
    int value() const { return m_value; }
    QBindable<int> bindableValue() { return &m_value; }
    int currentIndex() const { return m_currentIndex; }
    QBindable<int> bindableCurrentIndex() { return &m_currentIndex; }

    // The user picked the option at index (again or for the first time):
    // tells the page, then shows it. An index outside the options does nothing.
    Q_INVOKABLE void pick(int index);

signals:
    // The row's callback; runs before value changes.
    void changed(int value);
    void optionsChanged();
    void initValueChanged();
    void valueChanged();
    void currentIndexChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(SelectRowState, QVariantList, m_options, &SelectRowState::optionsChanged)
    int m_initValue = 0;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SelectRowState, int, m_value, 0, &SelectRowState::valueChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SelectRowState, int, m_currentIndex, -1,
                                         &SelectRowState::currentIndexChanged)
    bool m_initialised = false;
};

} // namespace orbelin
