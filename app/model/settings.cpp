/*
 * Reads and writes the program's preferences, the favourites and the other-apps list through one
 * shared preference store. loadSettings() must complete first: it obtains the store and keeps its
 * pointer, and every stored read or write goes through store(), which throws until then. The typed
 * getters and setters are generated from ORBELIN_PREFERENCES and reach the store through the
 * readPreference and writePreference overloads.
 */
#include "settings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "db.h"
#include "icon_index.h"
#include "maker.h"
#include "preference_store.h"

namespace orbelin {

namespace {

platform::PreferenceStore *s_sharedPref = nullptr;

// Turns a use before loading into a std::logic_error instead of a null dereference; sharedPref()
// hands out the bare pointer without this check.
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
    // The single entry is wrapped in an array, so a reader gets a list of one.
    return QString::fromStdString(nlohmann::ordered_json::array({entry}).dump());
}

} // namespace

QCoro::Task<void> Settings::loadSettings()
{
    platform::PreferenceStore *loaded = co_await platform::PreferenceStore::getInstance();
    // Two calls may both be waiting above; the first to resume sets the pointer and the other
    // leaves it alone.
    if (!s_sharedPref)
        s_sharedPref = loaded;
}

platform::PreferenceStore *Settings::sharedPref()
{
    return s_sharedPref;
}

namespace {

// The unnamed bounds let the generated getters call both overloads with the same four arguments; a
// bool needs no range check.
bool readPreference(const QString &key, bool byDefault, bool, bool)
{
    return store().getBool(key).value_or(byDefault);
}

// With the gridViewIconSize row (70, 24, 512), a stored 600 is outside the bounds and reads as 70.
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

} // namespace

// The type(...) conversions give all three values the row's own type, so the overload follows from
// the row and not from how its constants are written.
#define ORBELIN_SETTINGS_ACCESSORS(type, name, Name, key, byDefault, lowest, highest) \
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
    // Keys are joined without escaping, so none may contain a comma: "a,b" would read back as two
    // keys.
    store().setString(favoritesKey, keys.join(QLatin1Char(',')));
}

void Settings::changeFavorites(const std::function<void(QStringList &keys)> &change)
{
    // change is captured by value because the store may run this after the call has returned;
    // whatever change itself refers to must live that long too.
    store().changeString(favoritesKey, [change](const std::optional<QString> &stored) {
        QStringList keys = stored.value_or(QString()).split(QLatin1Char(','));
        change(keys);
        return keys.join(QLatin1Char(','));
    });
}

QString Settings::otherApps()
{
    // Only an absent value falls back to the built-in list; a stored empty string is returned as
    // it stands.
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
    static const QList<QPair<QString, int>> options{
        {QStringLiteral("50"), 50},   {QStringLiteral("70"), 70},   {QStringLiteral("100"), 100},
        {QStringLiteral("140"), 140}, {QStringLiteral("200"), 200},
    };
    return options;
}

const QList<int> &Settings::maxSearchResultsOptions()
{
    static const QList<int> options{50, 100, 200, 500};
    return options;
}

} // namespace orbelin
