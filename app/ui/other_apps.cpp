/*
 * Turns a JSON list of apps into records and into the values a row shows, and builds the address
 * such a list is asked from. Stored text passes through decodeStoredOtherApps, which falls back on
 * the built-in list, to otherAppsOf; appRowValues then joins a record with the answers of the mark
 * functions. The platform decides the letter in the address, the link a tap opens and whether the
 * Android mark shows.
 */
#include "other_apps.h"

#include <QUrl>

#include "model/settings.h"
#include "os_info.h"

namespace orbelin {

namespace {
// Returned by reference, so the setter below writes the one string that otherAppsUrl reads.
QString &originOverride()
{
    static QString origin;
    return origin;
}

QString textAt(const nlohmann::ordered_json &entry, const char *key)
{
    const auto it = entry.find(key);
    // A missing key and a value of another type, such as null or a number, both give an empty
    // string: one odd field does not cost the whole entry.
    if (it == entry.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QList<OtherApp> otherAppsOf(const nlohmann::ordered_json &list)
{
    QList<OtherApp> apps;
    if (!list.is_array())
        return apps;
    for (const auto &entry : list) {
        if (!entry.is_object())
            continue;
        apps.append({textAt(entry, "title"), textAt(entry, "desc"), textAt(entry, "image"),
                     textAt(entry, "ios_url"), textAt(entry, "android_url"), textAt(entry, "kestrix")});
    }
    return apps;
}

QList<OtherApp> decodeStoredOtherApps(const QString &text)
{
    const std::string utf8 = text.toStdString();
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(utf8, nullptr, false);
    // Malformed text comes back as a discarded value, not an exception. Valid JSON of another
    // kind, such as {}, falls back too, while [] is kept and gives no apps. The built-in text is
    // parsed with exceptions on, so it has to be valid.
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
    // An empty override means none. On a desktop, version 1.2 gives a path ending in
    // "app=obn&o=m&v=1.2".
    const QString origin = originOverride().isEmpty() ? QStringLiteral("https://" ORBELIN_SERVER_HOST) : originOverride();
    return origin + QStringLiteral("/otherapps/info.php?app=obn&o=") + otherAppsSystemLetter() + QStringLiteral("&v=")
        + version;
}

void setOtherAppsOriginForTesting(const QString &origin)
{
    originOverride() = origin;
}

bool isWebUrl(const QString &text)
{
    // Strict mode refuses malformed text instead of repairing it. "icon.png" fails for want of a
    // scheme.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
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
    // The colours are alpha first: 0xDD is 221 of 255, so the light theme's black is about 87%
    // opaque.
    return QColor::fromRgba(isDark ? 0xFFFFFFFF : 0xDD000000);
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
    return !platform::isIOS();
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
