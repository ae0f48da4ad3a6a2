#pragma once

// One preference's row on the settings page, made from its row of
// ORBELIN_PREFERENCES (model/settings.h): a switch or a drop-down, its
// title, a drop-down's options, and the value stored, which follows every
// write wherever it was made. A row the table gives a preference needs only
// its title here (preference_row.cpp) to show.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "model/settings.h"
#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT PreferenceRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings page makes its rows from the preferences.")
    // The preference's name; the row shows as name + "Row".
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // A drop-down (true) or a switch.
    Q_PROPERTY(bool dropDown READ isDropDown CONSTANT)
    // A drop-down's values, each {label, value}, in order; empty for a switch.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    // What is stored: an integer for a drop-down, a boolean for a switch.
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)

public:
    // The rows of the preferences that have one, in the table's order.
    static QList<PreferenceRow *> all(QObject *parent);
    // The title of a preference's row; empty for a preference without one.
    static QString titleOf(const QString &name);

    QString name() const { return m_name; }
    QString title() const { return m_title; }
    bool isDropDown() const { return m_kind == SettingsRow::DropDown; }
    QVariantList options() const { return m_options; }
    QVariant value() const { return m_read(); }
    // Stores value, as the row's callback does.
    Q_INVOKABLE void store(const QVariant &value) { m_write(value); }

signals:
    void valueChanged();

private:
    PreferenceRow(QString name, SettingsRow kind, std::function<QVariant()> read,
                  std::function<void(const QVariant &)> write, QObject *parent);

    QString m_name;
    QString m_title;
    SettingsRow m_kind;
    QVariantList m_options;
    std::function<QVariant()> m_read;
    std::function<void(const QVariant &)> m_write;
};

} // namespace orbelin
