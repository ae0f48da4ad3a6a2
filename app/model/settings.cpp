#include "settings.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "db.h"
#include "icon_index.h"
#include "maker.h"
#include "preference_store.h"

namespace orbelin {

namespace {

platform::PreferenceStore *s_sharedPref = nullptr;

platform::PreferenceStore &store()
{
    if (!s_sharedPref)
        throw std::logic_error("preferences used before Settings::loadSettings completed");
    return *s_sharedPref;
}

// The maker's one other app, until the first list from the server is stored.
// Its icon lies on the maker's server: with no server configured it has none,
// so showing it asks nothing of the network.
QString makeBuiltInOtherApps()
{
    const QString origin = maker().serverOrigin();
    nlohmann::ordered_json entry;
    entry["title"] = ORBELIN_OTHER_APP_TITLE;
    entry["desc"] = ORBELIN_OTHER_APP_DESC;
    entry["image"] = origin.isEmpty() ? std::string()
                                      : origin.toStdString() + "/otherapps/images/" + ORBELIN_OTHER_APP_IMAGE;
    entry["ios_url"] = ORBELIN_OTHER_APP_IOS_URL;
    entry["android_url"] = ORBELIN_OTHER_APP_ANDROID_URL;
    return QString::fromStdString(nlohmann::ordered_json::array({entry}).dump());
}

} // namespace

QCoro::Task<void> Settings::loadSettings()
{
    platform::PreferenceStore *loaded = co_await platform::PreferenceStore::getInstance();
    if (!s_sharedPref)
        s_sharedPref = loaded;
}

platform::PreferenceStore *Settings::sharedPref()
{
    return s_sharedPref;
}

namespace {

bool readPreference(const QString &key, bool byDefault, bool, bool)
{
    return store().getBool(key).value_or(byDefault);
}

int readPreference(const QString &key, int byDefault, int lowest, int highest)
{
    return store().getIntWithin(key, lowest, highest).value_or(byDefault);
}

void writePreference(const QString &key, bool value)
{
    store().setBool(key, value);
}

void writePreference(const QString &key, int value)
{
    store().setInt(key, value);
}

// A switch turns a yes-or-no preference; a drop-down offers values, the
// other rows none; and each value offered reads back as stored.
template <typename T>
constexpr bool rowFits(SettingsRow row, std::initializer_list<T> options, T lowest, T highest)
{
    if (row == SettingsRow::Switch && !std::is_same_v<T, bool>)
        return false;
    if ((row == SettingsRow::DropDown) != (options.size() > 0))
        return false;
    for (const T option : options)
        if (option < lowest || option > highest)
            return false;
    return true;
}

} // namespace

#define ORBELIN_SETTINGS_ROW_FITS(type, name, Name, key, byDefault, lowest, highest, row, options) \
    static_assert(rowFits<type>(SettingsRow::row, ORBELIN_PREFERENCE_OPTIONS options, lowest, highest), \
                  #name ": a switch for a bool; options for a drop-down only, each within lowest to highest");
ORBELIN_PREFERENCES(ORBELIN_SETTINGS_ROW_FITS)
#undef ORBELIN_SETTINGS_ROW_FITS

#define ORBELIN_SETTINGS_ACCESSORS(type, name, Name, key, byDefault, lowest, highest, row, options) \
    type Settings::name() \
    { \
        return readPreference(name##Key, type(byDefault), type(lowest), type(highest)); \
    } \
    void Settings::set##Name(type value) \
    { \
        writePreference(name##Key, value); \
    }
ORBELIN_PREFERENCES(ORBELIN_SETTINGS_ACCESSORS)
#undef ORBELIN_SETTINGS_ACCESSORS

QStringList Settings::getFavorites()
{
    return store().getString(favoritesKey).value_or(QString()).split(QLatin1Char(','));
}

void Settings::saveFavorites(const QStringList &keys)
{
    store().setString(favoritesKey, keys.join(QLatin1Char(',')));
}

void Settings::changeFavorites(const std::function<void(QStringList &keys)> &change)
{
    store().changeString(favoritesKey, [change](const std::optional<QString> &stored) {
        QStringList keys = stored.value_or(QString()).split(QLatin1Char(','));
        change(keys);
        return keys.join(QLatin1Char(','));
    });
}

QString Settings::otherApps()
{
    if (auto stored = store().getString(otherAppsKey))
        return *stored;
    return builtInOtherApps();
}

QString Settings::builtInOtherApps()
{
    return makeBuiltInOtherApps();
}

void Settings::setOtherApps(const QString &json)
{
    store().setString(otherAppsKey, json);
}

const QList<QPair<QString, int>> &Settings::gridIconSizeOptions()
{
    static const QList<QPair<QString, int>> options = [] {
        QList<QPair<QString, int>> labelled;
        for (const int size : gridViewIconSizeOptions)
            labelled.append({QString::number(size), size});
        return labelled;
    }();
    return options;
}

} // namespace orbelin
