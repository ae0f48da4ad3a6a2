#pragma once

// Holds the app's brightness and the theme data built for it, and keeps the
// choice under the boolean preference "isDark" (true = dark).

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

class PreferenceStore;

enum class Brightness { Light, Dark };

class ORBELIN_PLATFORM_EXPORT ThemeSwitcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY themeChanged)
    // The theme data the builder made for the current brightness.
    Q_PROPERTY(QVariant theme READ theme NOTIFY themeChanged)

public:
    using ThemeBuilder = std::function<QVariant(Brightness)>;

    static inline const QString preferenceKey = QStringLiteral("isDark");

    ThemeSwitcher(Brightness initial, ThemeBuilder builder, QObject *parent = nullptr);

    Brightness brightness() const { return m_brightness; }
    bool isDark() const { return m_brightness == Brightness::Dark; }
    QVariant theme() const { return m_theme; }

    // Reads "isDark" from the preference store (absent: light) and rebuilds,
    // and again whenever another instance of the program stores it.
    // Asynchronous; a failure keeps the current brightness and is reported.
    void restoreStoredBrightness();
    // Takes the brightness store holds now and each one another instance
    // stores there.
    void followStore(PreferenceStore *store);

    // Rebuilds with the new brightness at once, then stores the choice
    // without waiting for the write.
    void setBrightness(Brightness brightness);
    void setDark(bool dark) { setBrightness(dark ? Brightness::Dark : Brightness::Light); }

    // Rebuilds with the brightness read from the store; stores nothing.
    void setBrightnessWithoutStoring(Brightness brightness);

    // Builds the theme data again for the current brightness.
    void rebuild();

signals:
    void themeChanged();

private:
    void followStored(const QString &key);

    QPointer<PreferenceStore> m_store;
    Brightness m_brightness;
    ThemeBuilder m_builder;
    QVariant m_theme;
};

} // namespace orbelin::platform
