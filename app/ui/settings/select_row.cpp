/*
 * Holds a drop-down's value and derives the selected index from it through a binding, so new
 * options or a new value move the index without further calls. The value comes from setInitValue
 * once, or from pick.
 */
#include "select_row.h"

#include <QVariantMap>

namespace orbelin {

namespace {

// The place of the option that shows value, or -1.
int indexOf(const QVariantList &options, int value)
{
    // With duplicate values the first entry wins.
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i].toMap().value(QStringLiteral("value")).toInt() == value)
            return int(i);
    return -1;
}

} // namespace

SelectRowState::SelectRowState(QObject *parent)
    : QObject(parent)
{
    m_currentIndex.setBinding([this] { return indexOf(m_options.value(), m_value.value()); });
}

QVariantList SelectRowState::optionsOf(const QList<int> &values)
{
    QList<QPair<QString, int>> labelled;
    for (int v : values)
        labelled.append({QString::number(v), v});
    return optionsOf(labelled);
}

QVariantList SelectRowState::optionsOf(const QList<QPair<QString, int>> &labelled)
{
    QVariantList options;
    for (const auto &[label, value] : labelled)
        options.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return options;
}

void SelectRowState::setInitValue(int value)
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_initValue = value;
    // Listeners to this signal still see the old value, which is set next.
    emit initValueChanged();
    m_value = value;
}

void SelectRowState::pick(int index)
{
    const QVariantList options = m_options;
    if (index < 0 || index >= options.size())
        return;
    const int picked = options[index].toMap().value(QStringLiteral("value")).toInt();
    // With values 10, 20, 30, pick(2) emits changed(30) while value is still the old one. Picking
    // the shown value again emits changed, but not valueChanged.
    emit changed(picked);
    m_initialised = true;
    m_value = picked;
}

} // namespace orbelin
