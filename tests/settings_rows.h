#pragma once

// The settings page's rows of preferences as ORBELIN_PREFERENCES lists them,
// for the tests that walk the page: a row added to the table is expected on
// the page, in its place, without a list here to change.

#include <QList>
#include <QString>
#include <QStringList>

#include "model/settings.h"

namespace orbelin::test {

struct PreferenceRow {
    QString name; // the preference's; the row is known by name + "Row"
    SettingsRow row;
};

// The rows in the page's order; the theme's "Dark Mode" (darkModeRow)
// stands before them.
inline QList<PreferenceRow> preferenceRows()
{
    QList<PreferenceRow> rows;
#define ORBELIN_TEST_PREFERENCE_ROW(type, name, Name, key, byDefault, lowest, highest, row, options) \
    if (SettingsRow::row != SettingsRow::Absent) \
        rows.append({QStringLiteral(#name), SettingsRow::row});
    ORBELIN_PREFERENCES(ORBELIN_TEST_PREFERENCE_ROW)
#undef ORBELIN_TEST_PREFERENCE_ROW
    return rows;
}

// Their rows' object names, in the page's order.
inline QStringList preferenceRowNames()
{
    QStringList names;
    for (const PreferenceRow &row : preferenceRows())
        names << row.name + QStringLiteral("Row");
    return names;
}

} // namespace orbelin::test
