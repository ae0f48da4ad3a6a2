#pragma once

// The maker's other apps, as the settings page lists them: the entries of
// the list the maker's server sends (and the preference "otherApps" keeps),
// the request for a fresh one, and what each row shows and opens on which
// system.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include "orbelin_export.h"
#include "ui/settings/settings_style.h"

namespace orbelin {

// What is taken of a list at most: the first maxOtherApps entries, each
// title, description and "kestrix" text cut to a length a row can show
// (with an ellipsis), and no link or image address longer than any real
// one (a longer one counts as none).
inline constexpr qsizetype maxOtherApps = 100;
inline constexpr qsizetype maxAppTitleLength = 100;
inline constexpr qsizetype maxAppDescLength = 500;
inline constexpr qsizetype maxAppKestrixLength = 100;
inline constexpr qsizetype maxAppUrlLength = 2048;

// One entry. Every field is the entry's text under its key, within the
// bounds above, or empty when the key is absent or holds no text.
struct OtherApp {
    QString title;      // "title"
    QString desc;       // "desc"
    QString image;      // "image"
    QString iosUrl;     // "ios_url"
    QString androidUrl; // "android_url"
    QString kestrix;    // "kestrix": names the systems made with Kestrix

    friend bool operator==(const OtherApp &, const OtherApp &) = default;
};

// The entries of a list, in order, at most maxOtherApps of them; values
// that are not objects are left out. Anything but a list gives none.
ORBELIN_EXPORT QList<OtherApp> otherAppsOf(const nlohmann::ordered_json &list);
// The stored text decoded. A text that is not JSON, JSON that is no list,
// or a text longer or deeper than any answer the app takes (an edited
// preference file) cannot be shown: the built-in list stands in for it.
ORBELIN_EXPORT QList<OtherApp> decodeStoredOtherApps(const QString &text);

// The request's system letter: "m" on a desktop, "a" on Android, "i" else.
ORBELIN_EXPORT QString otherAppsSystemLetter();
// The maker's apps endpoint for this system and version; empty when no
// server is configured (maker()).
ORBELIN_EXPORT QString otherAppsUrl(const QString &version);
// Tests: scheme and host (and port) to ask instead of the maker's server;
// empty restores it.
ORBELIN_EXPORT void setOtherAppsOriginForTesting(const QString &origin);

// An http or https URL with a host, without user name or password, and no
// longer than maxAppUrlLength: the only kind an answer's link or image may
// lead to.
ORBELIN_EXPORT bool isWebUrl(const QString &url);

// The store marks of a row: on iOS only the Apple one; elsewhere the
// Android one and the Apple one, each when the app has that store's link.
ORBELIN_EXPORT bool showsAndroidMark(const OtherApp &app);
ORBELIN_EXPORT bool showsAppleMark(const OtherApp &app);
// Whether "kestrix" names the mark's system (a case-sensitive substring).
ORBELIN_EXPORT bool androidMarkIsKestrix(const OtherApp &app);
ORBELIN_EXPORT bool appleMarkIsKestrix(const OtherApp &app);
// kestrixColor for a system made with Kestrix, else the theme's default
// icon colour (black at alpha 221 in the light theme, white in the dark).
ORBELIN_EXPORT QColor storeMarkColor(bool madeWithKestrix, bool isDark);
// What a tap on the row opens: the iOS store on iOS, the Android store on
// Android, nothing (empty) elsewhere.
ORBELIN_EXPORT QString rowTapUrl(const OtherApp &app);
// The footer's legend shows the Android glyph on every system but iOS.
ORBELIN_EXPORT bool footerShowsAndroid();
// The legend as a screen reader reads it, one text: its glyphs in words.
ORBELIN_EXPORT QString footerText();

// A row for QML: {appTitle, appDesc, iconUrl (empty unless a web URL),
// iosStoreUrl, androidStoreUrl, kestrixPlatforms, showsAndroidMark,
// showsAppleMark, androidMarkIsKestrix, appleMarkIsKestrix}.
ORBELIN_EXPORT QVariantMap appRowValues(const OtherApp &app);

} // namespace orbelin
