#include "select_row.h"

#include <QVariantMap>

namespace orbelin {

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

void SelectRowState::setOptions(const QVariantList &options)
{
    m_options = options;
    emit optionsChanged();
    emit currentIndexChanged(); // the shown value may stand elsewhere now
}

void SelectRowState::setInitValue(int value)
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_initValue = value;
    m_value = value;
    emit initValueChanged();
    emit valueChanged();
    emit currentIndexChanged();
}

int SelectRowState::currentIndex() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i)
        if (m_options[i].toMap().value(QStringLiteral("value")).toInt() == m_value)
            return int(i);
    return -1;
}

void SelectRowState::pick(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    const int picked = m_options[index].toMap().value(QStringLiteral("value")).toInt();
    emit changed(picked);
    m_initialised = true;
    m_value = picked;
    emit valueChanged();
    emit currentIndexChanged();
}

} // namespace orbelin
