#pragma once

// One found or listed icon, as it travels to the screens.

#include <QMetaType>
#include <QObject>
#include <QString>

#include "orbelin_export.h"

namespace orbelin {

struct ORBELIN_EXPORT SearchResult {
    Q_GADGET
    Q_PROPERTY(QString package MEMBER package)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString license MEMBER license)
    Q_PROPERTY(QString key READ key)

public:
    // The set key, e.g. "Icons".
    QString package;
    // The member name within the set, e.g. "access_alarm".
    QString icon;
    // The set's licence short name.
    QString license;

    // The icon key "<package>.<icon>", under which the catalogue holds the
    // glyph and the favourites keep the icon.
    QString key() const;

    friend bool operator==(const SearchResult &, const SearchResult &) = default;
};

} // namespace orbelin

Q_DECLARE_METATYPE(orbelin::SearchResult)
