/*
 * Holds an on/off position, taken once from setInitValue or from any tap, which also shuts out a
 * later initial value.
 */
#include "switch_row.h"

#include "uncaught.h"

namespace orbelin {

void SwitchRowState::setInitValue(bool value)
{
    if (m_initialised)
        return;
    m_initialised = true;
    if (value == m_initValue)
        return;
    m_initValue = value;
    m_enabled = value;
    emit initValueChanged();
    emit enabledChanged();
}

void SwitchRowState::onTap(bool value)
{
    platform::startDetached(setEnable(value));
}

QCoro::Task<void> SwitchRowState::setEnable(bool value)
{
    emit changed(value);
    m_initialised = true;
    // A repeated position has already gone out through changed; only the enabledChanged signal is
    // skipped.
    if (value == m_enabled)
        co_return;
    m_enabled = value;
    emit enabledChanged();
    co_return;
}

} // namespace orbelin
