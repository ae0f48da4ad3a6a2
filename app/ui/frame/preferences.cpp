/*
 * Turns the store's notices of writes into the changed signals of the preferences, builds the
 * option lists of the drop-downs and hands QML the single object. instance() needs
 * Settings::loadSettings to have completed, because the constructor connects to the store; from
 * then on the key of each notice goes through tell().
 */
#include "preferences.h"

#include <stdexcept>
#include <type_traits>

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
    // When the lambda throws, the static stays uninitialised, so a later call tries again and
    // succeeds once the store is there.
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

namespace {
// Adds a drop-down's options under its preference's name; a preference
// without one (a switch's, say) adds none.
template <typename T>
void addOptions(QVariantMap &options, const char *name, const QList<T> &values)
{
    // For other types the body is discarded at compile time, so optionsOf() need not accept their
    // lists.
    if constexpr (std::is_same_v<T, int>) {
        if (!values.isEmpty())
            options.insert(QString::fromLatin1(name), SelectRowState::optionsOf(values));
    }
}
} // namespace

const QVariantMap &Preferences::options()
{
    // The table's options are fixed: made once, on first use.
    static const QVariantMap options = [] {
        QVariantMap made;
#define ORBELIN_PREFERENCE_ADD_OPTIONS(type, name, ...) addOptions(made, #name, Settings::name##Options);
        ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_ADD_OPTIONS)
#undef ORBELIN_PREFERENCE_ADD_OPTIONS
        return made;
    }();
    return options;
}

Preferences *PreferencesForeign::create(QQmlEngine *, QJSEngine *)
{
    Preferences *preferences = &Preferences::instance();
    // Without this the QML engine would own what create() returns and delete it, while instance()
    // goes on handing it out.
    QJSEngine::setObjectOwnership(preferences, QJSEngine::CppOwnership);
    return preferences;
}

} // namespace orbelin
