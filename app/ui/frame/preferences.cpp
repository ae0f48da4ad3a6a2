#include "preferences.h"

#include <stdexcept>

#include "preference_store.h"
#include "ui/settings/select_row.h"

namespace orbelin {

Preferences::Preferences(platform::PreferenceStore &store)
{
    connect(&store, &platform::PreferenceStore::written, this, &Preferences::tell);
    connect(&store, &platform::PreferenceStore::storedElsewhere, this, &Preferences::tell);
}

Preferences &Preferences::instance()
{
    static Preferences *preferences = [] {
        platform::PreferenceStore *store = Settings::sharedPref();
        if (!store)
            throw std::logic_error("preferences used before Settings::loadSettings completed");
        return new Preferences(*store); // never released
    }();
    return *preferences;
}

void Preferences::tell(const QString &key)
{
#define ORBELIN_PREFERENCE_TELL(type, name, ...) \
    if (key == Settings::name##Key) \
        emit name##Changed();
    ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_TELL)
#undef ORBELIN_PREFERENCE_TELL
}

QVariantList Preferences::gridIconSizeOptions()
{
    return SelectRowState::optionsOf(Settings::gridIconSizeOptions());
}

QVariantList Preferences::maxSearchResultsOptions()
{
    return SelectRowState::optionsOf(Settings::maxSearchResultsOptions());
}

Preferences *PreferencesForeign::create(QQmlEngine *, QJSEngine *)
{
    Preferences *preferences = &Preferences::instance();
    QJSEngine::setObjectOwnership(preferences, QJSEngine::CppOwnership);
    return preferences;
}

} // namespace orbelin
