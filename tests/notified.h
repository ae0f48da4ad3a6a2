#pragma once

// Which properties an action told changed: each of a class's own properties
// is watched through its NOTIFY signal, so a test sees exactly what a QML
// binding to it would see.

#include <QMetaProperty>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <memory>
#include <vector>

namespace orbelin::test {

// The names, sorted, of the properties that `own` declares (not those of
// its bases) whose NOTIFY signal fired on object during action.
template<typename Action>
QStringList notifiedBy(QObject *object, const QMetaObject &own, Action &&action)
{
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    for (int i = own.propertyOffset(); i < own.propertyCount(); ++i) {
        const QMetaProperty property = own.property(i);
        if (property.hasNotifySignal())
            spies.emplace_back(QString::fromLatin1(property.name()),
                               std::make_unique<QSignalSpy>(object, property.notifySignal()));
    }
    action();
    QStringList names;
    for (const auto &[name, spy] : spies) {
        if (!spy->isEmpty())
            names.append(name);
    }
    names.sort();
    return names;
}

} // namespace orbelin::test
