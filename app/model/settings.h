#pragma once

// The program's own preferences, each with its key and its default, read
// from the preference store that loadSettings() opens before the first
// screen. Reads return at once; writes do not wait for the disk. QML binds
// to them through Preferences (ui/frame/preferences), which tells of every
// write.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "orbelin_export.h"

namespace orbelin {

namespace platform {
class PreferenceStore;
}

class ORBELIN_EXPORT Settings {
public:
    Settings() = delete;

    // The keys the preferences are stored under; the store adds its prefix.
    static inline const QString isListViewKey = QStringLiteral("isListView");
    static inline const QString gridViewIconSizeKey = QStringLiteral("gridviewIconSize");
    static inline const QString maxSearchResultsKey = QStringLiteral("maxSearchResults");
    static inline const QString favoritesKey = QStringLiteral("favorites");
    static inline const QString otherAppsKey = QStringLiteral("otherApps");

    // Opens the store; every accessor below needs it to have completed.
    static QCoro::Task<void> loadSettings();
    // The store, or nullptr before loadSettings() has completed.
    static platform::PreferenceStore *sharedPref();

    // Results as a list (true) or a grid.
    static bool isListView();
    static void setIsListView(bool value);

    // The stored size when the grid can draw it (within
    // gridIconSizeRange), else the default with one line on stderr; a size
    // that none of gridIconSizeOptions() offers is drawn as it is.
    static int gridViewIconSize();
    static void setGridViewIconSize(int value);

    // The most rows one search asks the index for (the search page passes
    // it to dbSearch): the stored value when it is from 1 to the number of
    // icons, else the default with one line on stderr.
    static int maxSearchResults();
    static void setMaxSearchResults(int value);

    // The favourite icon keys, stored joined by ",". Empty pieces are kept,
    // so nothing stored reads back as one empty key.
    static QStringList getFavorites();
    static void saveFavorites(const QStringList &keys);

    // JSON of the last other-apps list fetched, or the built-in one.
    static QString otherApps();
    static void setOtherApps(const QString &json);
    // The built-in list of otherApps(), for when nothing is stored.
    static QString builtInOtherApps();

    static constexpr bool isDebugMode = false;
    // The grid icon sizes on offer, in order: each a label to show and the
    // size it stands for.
    static const QList<QPair<QString, int>> &gridIconSizeOptions();
    // The icon sizes, in pixels, that gridViewIconSize() accepts: from a
    // cell with room for its glyph to one wider than most windows.
    static constexpr int gridIconSizeRange[2] = {24, 512};
    // The choices of the settings page's "Maximum Search Results" row.
    static const QList<int> &maxSearchResultsOptions();
};

} // namespace orbelin
