/*
 * Turns a JSON description into the application delegate and the main window. Helpers read and
 * check single values, and styleOf, frameOf and menuOf turn sections into window flags, a
 * rectangle and menu entries. These sections are checked before the delegate and window are made,
 * since the window's constructor needs the frame and flags; title, sizes, colour and menu are then
 * set on it. A value a check rejects ends the load with InterfaceFileError, so the caller gets
 * both objects or neither.
 */
#include "interface_file.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

namespace orbelin::shell {

namespace {

[[noreturn]] void fail(const QString &why)
{
    throw InterfaceFileError(why.toStdString());
}

QJsonObject objectAt(const QJsonObject &parent, const char *key)
{
    const QJsonValue v = parent.value(QLatin1String(key));
    if (!v.isObject())
        fail(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
    return v.toObject();
}

QString textAt(const QJsonObject &parent, const char *key)
{
    const QJsonValue v = parent.value(QLatin1String(key));
    if (!v.isString())
        fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

// Accepts numbers from 1 to 100000, both ends included; a missing key or a text such as "800" is
// refused.
int sideAt(const QJsonObject &parent, const char *key)
{
    const QJsonValue v = parent.value(QLatin1String(key));
    if (!v.isDouble() || v.toDouble() < 1 || v.toDouble() > 100000)
        fail(QStringLiteral("\"%1\" must be a positive length").arg(QLatin1String(key)));
    return v.toInt();
}

struct Style {
    Qt::WindowFlags flags;
    // Kept beside the flags because they only carry the maximize button; loadInterfaceData reads
    // this to decide whether to lock the window's size.
    bool resizable = false;
};

Style styleOf(const QJsonArray &names)
{
    // CustomizeWindowHint turns off the default decorations, so a window gets just what the names
    // add. An empty list leaves it without title bar or buttons, and of fixed size.
    Style style{Qt::Window | Qt::CustomizeWindowHint};
    for (const QJsonValue &v : names) {
        // An entry that isn't a text gives an empty name, which matches no style and is refused
        // below.
        const QString name = v.toString();
        if (name == QLatin1String("titled"))
            style.flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        else if (name == QLatin1String("closable"))
            style.flags |= Qt::WindowCloseButtonHint;
        else if (name == QLatin1String("miniaturizable"))
            style.flags |= Qt::WindowMinimizeButtonHint;
        else if (name == QLatin1String("resizable")) {
            style.flags |= Qt::WindowMaximizeButtonHint;
            style.resizable = true;
        } else
            fail(QStringLiteral("unknown window style \"%1\"").arg(name));
    }
    return style;
}

// A frame without a place is centred in the screen's free area, its title
// bar kept on screen.
QRect frameOf(const QJsonObject &spec)
{
    QRect frame(0, 0, sideAt(spec, "width"), sideAt(spec, "height"));
    // Both coordinates are needed: with x alone the frame is centred and x is ignored.
    const bool placed = spec.contains(QLatin1String("x")) && spec.contains(QLatin1String("y"));
    if (placed) {
        frame.moveTo(spec.value(QLatin1String("x")).toInt(), spec.value(QLatin1String("y")).toInt());
        return frame;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        frame.moveCenter(area.center());
        // A frame larger than the free area would start outside it once centred. With an area 1040
        // high from 0 and a frame 1200 high, centring puts the top at -80 and this moves it to 0;
        // the excess then hangs over the bottom.
        frame.moveTopLeft({qMax(frame.left(), area.left()), qMax(frame.top(), area.top())});
    }
    return frame;
}

QList<MenuSpec> menuOf(const QJsonArray &menus)
{
    QList<MenuSpec> result;
    for (const QJsonValue &m : menus) {
        const QJsonObject menu = m.toObject();
        MenuSpec spec{textAt(menu, "title"), {}};
        // A menu without "items" reads as an empty array and stays in the result with its title
        // alone.
        for (const QJsonValue &i : menu.value(QLatin1String("items")).toArray()) {
            const QJsonObject item = i.toObject();
            MenuItemSpec entry{textAt(item, "title"), {}, textAt(item, "action")};
            // Checked while loading, so a mistyped action stops the start instead of leaving a
            // menu entry that does nothing when chosen.
            if (!InterfaceWindow::isKnownAction(entry.action))
                fail(QStringLiteral("unknown menu action \"%1\"").arg(entry.action));
            const QString key = item.value(QLatin1String("key")).toString();
            // The key is optional; without it the entry keeps an empty shortcut.
            if (!key.isEmpty()) {
                entry.shortcut = QKeySequence::fromString(key, QKeySequence::PortableText);
                if (entry.shortcut.isEmpty())
                    fail(QStringLiteral("unknown key \"%1\"").arg(key));
            }
            spec.items.append(entry);
        }
        result.append(spec);
    }
    return result;
}

} // namespace

QString mainInterfaceFile()
{
    return QStringLiteral(":/shell/main_window.json");
}

InterfaceObjects loadInterfaceFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return loadInterfaceData(file.readAll());
}

InterfaceObjects loadInterfaceData(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A failed parse yields a null document, so this one test catches broken syntax as well as a
    // top-level array.
    if (!doc.isObject())
        fail(QStringLiteral("not a JSON object: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();

    const QJsonObject application = objectAt(root, "application");
    if (textAt(application, "delegate") != QLatin1String("AppDelegate"))
        fail(QStringLiteral("unknown delegate class"));
    const QJsonObject window = objectAt(root, "mainWindow");
    if (textAt(window, "class") != QLatin1String("MainKestrixWindow"))
        fail(QStringLiteral("unknown window class"));

    const Style style = styleOf(window.value(QLatin1String("style")).toArray());
    const QRect frame = frameOf(objectAt(window, "frame"));
    const QList<MenuSpec> menu = menuOf(root.value(QLatin1String("menu")).toArray());

    InterfaceObjects objects;
    objects.delegate = std::make_unique<AppDelegate>();
    // From here on a failed check throws with both objects already made; the unique pointers in
    // objects free them.
    objects.mainWindow = std::make_unique<MainKestrixWindow>(frame, style.flags);
    MainKestrixWindow &w = *objects.mainWindow;
    w.setTitle(textAt(window, "title"));
    if (window.contains(QLatin1String("minimumSize"))) {
        const QJsonObject min = objectAt(window, "minimumSize");
        w.setMinimumSize({sideAt(min, "width"), sideAt(min, "height")});
    }
    // Equal minimum and maximum sizes hold the window at its frame: 1024 by 720 stays exactly
    // that. This comes after "minimumSize" and so overrides it for a window that isn't resizable.
    if (!style.resizable) {
        w.setMinimumSize(frame.size());
        w.setMaximumSize(frame.size());
    }
    if (window.contains(QLatin1String("color"))) {
        const QColor color = QColor::fromString(textAt(window, "color"));
        if (!color.isValid())
            fail(QStringLiteral("\"color\" must name a colour"));
        w.setColor(color);
    }
    w.setMenu(menu);
    // Absent or not a boolean, the value counts as true, so a window must ask explicitly to stay
    // hidden.
    objects.visibleAtLaunch = window.value(QLatin1String("visibleAtLaunch")).toBool(true);

    // Every object exists: now they may set themselves up.
    w.awakeFromNib();
    return objects;
}

} // namespace orbelin::shell
