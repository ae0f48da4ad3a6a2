#pragma once

// QML's handle on the preferences: one property per row of
// ORBELIN_PREFERENCES (model/settings.h), read and written through Settings,
// each with a signal that tells of every write of it, wherever it was made
// (another instance of the program's included).
// A screen reads and hears a preference in one line,
//     iconSize: Preferences.gridViewIconSize
// and stores it in one:
//     onChanged: value => Preferences.maxSearchResults = value
// C++ reads and writes through Settings; its writes are told here as well.
// A store of the same value again is told too: a grid on show then takes
// the grid icon size the chooser or the settings page stored.
//
// Other stored choices have owners of their own: the theme's "isDark" is the
// theme switcher's (AppTheme), the favourites are Favorites', and the other
// apps are the settings page's.

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "model/settings.h"
#include "orbelin_export.h"

// moc expands these as the compiler does, so every row gets its property,
// its accessors and its signal.
#define ORBELIN_PREFERENCE_PROPERTY(type, name, Name, ...) \
    Q_PROPERTY(type name READ name WRITE set##Name NOTIFY name##Changed)
#define ORBELIN_PREFERENCE_ACCESSORS(type, name, Name, ...) \
    type name() const { return Settings::name(); } \
    void set##Name(type value) { Settings::set##Name(value); }
#define ORBELIN_PREFERENCE_SIGNAL(type, name, ...) void name##Changed();

namespace orbelin {

class ORBELIN_EXPORT Preferences : public QObject {
    Q_OBJECT
    ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_PROPERTY)

public:
    // The one object, made on first use; like Settings, it needs the store
    // loaded, and fails before.
    static Preferences &instance();

    ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_ACCESSORS)

    // Each drop-down's options by its preference's name, as its settings
    // row takes them: a list of {label, value}, in order.
    static const QVariantMap &options();
    // One drop-down's options, for its settings row.
    Q_INVOKABLE QVariantList optionsOf(const QString &name) const { return options().value(name).toList(); }

signals:
    ORBELIN_PREFERENCES(ORBELIN_PREFERENCE_SIGNAL)

private:
    explicit Preferences(platform::PreferenceStore &store);
    // Raises the signal of the preference stored under key, if it has one.
    void tell(const QString &key);
};

// QML's view of the one object.
struct ORBELIN_EXPORT PreferencesForeign {
    Q_GADGET
    QML_FOREIGN(orbelin::Preferences)
    QML_NAMED_ELEMENT(Preferences)
    QML_SINGLETON
public:
    static Preferences *create(QQmlEngine *, QJSEngine *);
};

} // namespace orbelin

#undef ORBELIN_PREFERENCE_PROPERTY
#undef ORBELIN_PREFERENCE_ACCESSORS
#undef ORBELIN_PREFERENCE_SIGNAL
