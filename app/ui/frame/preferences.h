#pragma once

// QML's handle on the preferences: one property per preference, read and
// written through Settings, and a signal that tells of every write of it,
// wherever it was made. A screen reads and hears a preference in one line,
//     iconSize: Preferences.gridViewIconSize
// and stores it in one:
//     onChanged: value => Preferences.maxSearchResults = value
// C++ reads and writes through Settings; its writes are told here as well.
//
// Other stored choices have owners of their own: the theme's "isDark" is the
// theme switcher's (AppTheme), the favourites are Favorites', and the other
// apps are the settings page's.

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "model/settings.h"
#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListView READ isListView WRITE setIsListView NOTIFY isListViewChanged)
    Q_PROPERTY(int gridViewIconSize READ gridViewIconSize WRITE setGridViewIconSize NOTIFY gridIconSizeChanged)
    Q_PROPERTY(int maxSearchResults READ maxSearchResults WRITE setMaxSearchResults NOTIFY maxSearchResultsChanged)
    // The choices the settings page offers, each {label, value}, in order.
    Q_PROPERTY(QVariantList gridIconSizeOptions READ gridIconSizeOptions CONSTANT)
    Q_PROPERTY(QVariantList maxSearchResultsOptions READ maxSearchResultsOptions CONSTANT)

public:
    // The one object, made on first use; like Settings, it needs the store
    // loaded, and fails before.
    static Preferences &instance();

    bool isListView() const { return Settings::isListView(); }
    void setIsListView(bool value) { Settings::setIsListView(value); }
    int gridViewIconSize() const { return Settings::gridViewIconSize(); }
    void setGridViewIconSize(int value) { Settings::setGridViewIconSize(value); }
    int maxSearchResults() const { return Settings::maxSearchResults(); }
    void setMaxSearchResults(int value) { Settings::setMaxSearchResults(value); }

    static QVariantList gridIconSizeOptions();
    static QVariantList maxSearchResultsOptions();

signals:
    void isListViewChanged();
    // The notice that a grid icon size was stored: after every store, the
    // same size again included, so that a grid on show takes the size.
    void gridIconSizeChanged();
    void maxSearchResultsChanged();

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
