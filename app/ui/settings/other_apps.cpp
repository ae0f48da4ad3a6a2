/*
 * Turns a JSON list of apps into bounded OtherApp values, builds the address to ask for such a
 * list, and works out what a row shows and opens. Fresh and stored lists share one path:
 * decodeStoredOtherApps vets and parses its text, then hands the result to otherAppsOf, which
 * applies the bounds field by field. The row functions read only an OtherApp and the platform, so
 * appRowValues can gather them in any order. The one mutable state is the origin override, which
 * otherAppsUrl reads at each call.
 */
#include "other_apps.h"

#include "maker.h"
#include "model/settings.h"
#include "model/theme.h"
#include "os_info.h"
#include "url_launcher.h"
#include "util/networkutil.h"

namespace orbelin {

namespace {
QString &originOverride()
{
    static QString origin;
    return origin;
}

QString textAt(const nlohmann::ordered_json &entry, const char *key)
{
    // A missing key is an ordinary case here; find reports it, whereas operator[] on a const
    // object requires the key to exist.
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get_ref<const std::string &>());
}

// The text, or as much of it as fits in `max` code units with an ellipsis,
// never splitting a surrogate pair.
QString cut(QString text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    // The ellipsis takes one unit, so max must be at least 1. With max 100, a text of 101 units
    // keeps 99, or 98 if the 99th is a high surrogate.
    qsizetype keep = max - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return text + QChar(0x2026);
}

// A link is used whole or not at all.
QString linkAt(const nlohmann::ordered_json &entry, const char *key)
{
    QString url = textAt(entry, key);
    return url.size() <= maxAppUrlLength ? url : QString();
}

} // namespace

QList<OtherApp> otherAppsOf(const nlohmann::ordered_json &list)
{
    QList<OtherApp> apps;
    if (!list.is_array())
        return apps;
    for (const auto &entry : list) {
        // Counts the entries kept, not those read: three numbers followed by 100 objects still
        // give 100 apps.
        if (apps.size() == maxOtherApps)
            break;
        if (!entry.is_object())
            continue;
        // The values fill OtherApp by position and all are QString, so a changed field order would
        // compile and mix them up silently.
        apps.append({cut(textAt(entry, "title"), maxAppTitleLength), cut(textAt(entry, "desc"), maxAppDescLength),
                     linkAt(entry, "image"), linkAt(entry, "ios_url"), linkAt(entry, "android_url"),
                     cut(textAt(entry, "kestrix"), maxAppKestrixLength)});
    }
    return apps;
}

QList<OtherApp> decodeStoredOtherApps(const QString &text)
{
    const std::string utf8 = text.toStdString();
    nlohmann::ordered_json list;
    // The stored text is an answer written out again, which may take up to
    // six times its bytes (a control character becomes "\u0001").
    constexpr qint64 maxStoredBytes = 6 * maxAnswerBytes;
    // Both limits are tested before parsing builds anything. A text that fails them leaves list
    // null; one that is not JSON makes it discarded, as the false argument turns off exceptions.
    if (qint64(utf8.size()) <= maxStoredBytes && !jsonNestedDeeperThan(utf8, maxAnswerDepth))
        list = nlohmann::ordered_json::parse(utf8, nullptr, false);
    // An empty array passes as a list and gives no apps. The built-in text is parsed with
    // exceptions on, so it must be valid JSON.
    if (list.is_discarded() || !list.is_array())
        list = nlohmann::ordered_json::parse(Settings::builtInOtherApps().toStdString());
    return otherAppsOf(list);
}

QString otherAppsSystemLetter()
{
    if (platform::isDesktop())
        return QStringLiteral("m");
    if (platform::isAndroid())
        return QStringLiteral("a");
    return QStringLiteral("i");
}

QString otherAppsUrl(const QString &version)
{
    const QString origin = originOverride().isEmpty() ? maker().serverOrigin() : originOverride();
    if (origin.isEmpty())
        return {};
    // The version is appended as it stands, so it must already suit a query: "1.2" on a desktop
    // ends the address with "&o=m&v=1.2".
    return origin + QStringLiteral("/otherapps/info.php?app=obn&o=") + otherAppsSystemLetter() + QStringLiteral("&v=")
        + version;
}

void setOtherAppsOriginForTesting(const QString &origin)
{
    originOverride() = origin;
}

bool isWebUrl(const QString &text)
{
    // The qualifier matters: without it the function would call itself.
    return text.size() <= maxAppUrlLength && platform::isWebUrl(text);
}

bool showsAndroidMark(const OtherApp &app)
{
    return !platform::isIOS() && !app.androidUrl.isEmpty();
}

bool showsAppleMark(const OtherApp &app)
{
    return !app.iosUrl.isEmpty();
}

bool androidMarkIsKestrix(const OtherApp &app)
{
    // "ios,android" matches both marks, while "Android" matches neither.
    return app.kestrix.contains(QLatin1String("android"), Qt::CaseSensitive);
}

bool appleMarkIsKestrix(const OtherApp &app)
{
    return app.kestrix.contains(QLatin1String("ios"), Qt::CaseSensitive);
}

QColor storeMarkColor(bool madeWithKestrix, bool isDark)
{
    if (madeWithKestrix)
        return QColor::fromRgba(kestrixColor);
    return getTheme(isDark ? Brightness::Dark : Brightness::Light).iconColor;
}

QString rowTapUrl(const OtherApp &app)
{
    if (platform::isIOS())
        return app.iosUrl;
    if (platform::isAndroid())
        return app.androidUrl;
    return {};
}

bool footerShowsAndroid()
{
    // The same platform test as in showsAndroidMark, so the legend explains no glyph that the rows
    // cannot show; change the two together.
    return !platform::isIOS();
}

QString footerText()
{
    // The store marks' own names: "Android app store", "iOS app store".
    return footerShowsAndroid() ? QStringLiteral("( Android, iOS : made with Kestrix )")
                                : QStringLiteral("( iOS : made with Kestrix )");
}

QVariantMap appRowValues(const OtherApp &app)
{
    return {
        {QStringLiteral("appTitle"), app.title},
        {QStringLiteral("appDesc"), app.desc},
        {QStringLiteral("iconUrl"), isWebUrl(app.image) ? app.image : QString()},
        {QStringLiteral("iosStoreUrl"), app.iosUrl},
        {QStringLiteral("androidStoreUrl"), app.androidUrl},
        {QStringLiteral("kestrixPlatforms"), app.kestrix},
        {QStringLiteral("showsAndroidMark"), showsAndroidMark(app)},
        {QStringLiteral("showsAppleMark"), showsAppleMark(app)},
        {QStringLiteral("androidMarkIsKestrix"), androidMarkIsKestrix(app)},
        {QStringLiteral("appleMarkIsKestrix"), appleMarkIsKestrix(app)},
    };
}

} // namespace orbelin
