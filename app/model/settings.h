#pragma once

// The program's own preferences, each with its key and its default, read
// from the preference store that loadSettings() opens before the first
// screen. Reads return at once; writes do not wait for the disk. QML binds
// to them through Preferences (ui/frame/preferences), which tells of every
// write.
//
// A preference is one row of ORBELIN_PREFERENCES below; its accessors here,
// its QML property and its change signal in Preferences follow from it. A
// new one needs that row and, if the user picks it, its settings page row.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "orbelin_export.h"

// X(type, name, Name, key, default, lowest, highest), one row per preference:
//   name, Name  the getter, and the setter's name after "set"; Preferences'
//               property and its signal nameChanged
//   key         what the store keeps it under (the store adds its prefix)
//   default     what reads when nothing usable is stored
//   lowest, highest  the stored values that are used: one outside reads as
//               the default, with one line on stderr (as one of another kind)
//
// isListView: results as a list (true) or a grid.
// gridViewIconSize: the grid's icon size in pixels, from a cell with room for
//   its glyph to one wider than most windows; a size that none of
//   gridIconSizeOptions() offers is drawn as it is.
// maxSearchResults: the most rows one search asks the index for (the search
//   page passes it to dbSearch), at most the number of icons.
#define ORBELIN_PREFERENCES(X) \
    X(bool, isListView, IsListView, "isListView", true, false, true) \
    X(int, gridViewIconSize, GridViewIconSize, "gridviewIconSize", 70, 24, 512) \
    X(int, maxSearchResults, MaxSearchResults, "maxSearchResults", defaultSearchRowLimit, 1, numIcons)

namespace orbelin {

namespace platform {
class PreferenceStore;
}

class ORBELIN_EXPORT Settings {
public:
    Settings() = delete;

    // The keys the other stored values are kept under; the store adds its
    // prefix. The preferences' keys are in ORBELIN_PREFERENCES.
    static inline const QString favoritesKey = QStringLiteral("favorites");
    static inline const QString otherAppsKey = QStringLiteral("otherApps");

    // Opens the store; every accessor below needs it to have completed.
    static QCoro::Task<void> loadSettings();
    // The store, or nullptr before loadSettings() has completed.
    static platform::PreferenceStore *sharedPref();

    // Per preference: its key (nameKey), its getter name() and its setter
    // setName(value).
#define ORBELIN_SETTINGS_ACCESSORS(type, name, Name, key, byDefault, lowest, highest) \
    static inline const QString name##Key = QStringLiteral(key); \
    static type name(); \
    static void set##Name(type value);
    ORBELIN_PREFERENCES(ORBELIN_SETTINGS_ACCESSORS)
#undef ORBELIN_SETTINGS_ACCESSORS

    // The favourite icon keys, stored joined by ",". Empty pieces are kept,
    // so nothing stored reads back as one empty key.
    static QStringList getFavorites();
    // Stores exactly these keys, whatever is stored.
    static void saveFavorites(const QStringList &keys);
    // Changes the favourites as they are stored when the write goes out
    // (another instance of the program may have changed them meanwhile):
    // change is given that list, read as getFavorites() reads it, and
    // changes it. getFavorites() gives its result at once.
    static void changeFavorites(const std::function<void(QStringList &keys)> &change);

    // JSON of the last other-apps list fetched, or the built-in one.
    static QString otherApps();
    static void setOtherApps(const QString &json);
    // The built-in list of otherApps(), for when nothing is stored.
    static QString builtInOtherApps();

    static constexpr bool isDebugMode = false;
    // The grid icon sizes on offer, in order: each a label to show and the
    // size it stands for.
    static const QList<QPair<QString, int>> &gridIconSizeOptions();
    // The choices of the settings page's "Maximum Search Results" row.
    static const QList<int> &maxSearchResultsOptions();
};

} // namespace orbelin
