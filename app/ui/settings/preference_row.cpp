/*
 * Turns the preference table into row objects for the settings page. all() expands the table once
 * and makes an object for each entry whose row kind is not Absent. A row keeps no copy of the
 * setting: it reads and writes through two callbacks, and the preference's own change signal is
 * passed on as valueChanged.
 */
#include "preference_row.h"

#include <QHash>

#include "ui/frame/preferences.h"

namespace orbelin {

QString PreferenceRow::titleOf(const QString &name)
{
    // The settings page's titles, one for each preference with a row.
    static const QHash<QString, QString> titles{
        {QStringLiteral("maxSearchResults"), QStringLiteral("Maximum Search Results")},
        {QStringLiteral("gridViewIconSize"), QStringLiteral("Grid Icon Size")},
    };
    return titles.value(name);
}

// The title and options are looked up through m_name, since name has been moved from by then;
// m_name must therefore stay declared before them.
PreferenceRow::PreferenceRow(QString name, SettingsRow kind, std::function<QVariant()> read,
                             std::function<void(const QVariant &)> write, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_title(titleOf(m_name))
    , m_kind(kind)
    , m_options(Preferences::options().value(m_name).toList())
    , m_read(std::move(read))
    , m_write(std::move(write))
{
}

QList<PreferenceRow *> PreferenceRow::all(QObject *parent)
{
    QList<PreferenceRow *> rows;
#define ORBELIN_PREFERENCE_ROW(type, name, Name, key, byDefault, lowest, highest, row, options) \
    if (SettingsRow::row != SettingsRow::Absent) { \
        auto *made = new PreferenceRow( \
            QStringLiteral(#name), SettingsRow::row, [] { return QVariant::fromValue(Settings::name()); }, \
            [](const QVariant &value) { Settings::set##Name(value.value<type>()); }, parent); \
        connect(&Preferences::instance(), &Preferences::name##Changed, made, &PreferenceRow::valueChanged); \
        rows.append(made); \
    }
    ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_ROW)
#undef ORBELIN_PREFERENCE_ROW
    return rows;
}

} // namespace orbelin
