#include "theme_switcher.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include "preference_store.h"
#include "uncaught.h"

namespace orbelin::platform {

namespace {
QCoro::Task<void> readStoredBrightness(QPointer<ThemeSwitcher> switcher)
{
    PreferenceStore *store = co_await PreferenceStore::getInstance();
    const bool dark = store->getBool(ThemeSwitcher::preferenceKey).value_or(false);
    if (switcher)
        switcher->setBrightnessWithoutStoring(dark ? Brightness::Dark : Brightness::Light);
}

QCoro::Task<void> storeBrightness(bool dark)
{
    PreferenceStore *store = co_await PreferenceStore::getInstance();
    store->setBool(ThemeSwitcher::preferenceKey, dark);
}
} // namespace

ThemeSwitcher::ThemeSwitcher(Brightness initial, ThemeBuilder builder, QObject *parent)
    : QObject(parent)
    , m_brightness(initial)
    , m_builder(std::move(builder))
{
    m_theme = m_builder ? m_builder(m_brightness) : QVariant();
}

void ThemeSwitcher::restoreStoredBrightness()
{
    startDetached(readStoredBrightness(QPointer<ThemeSwitcher>(this)));
}

void ThemeSwitcher::setBrightness(Brightness brightness)
{
    setBrightnessWithoutStoring(brightness);
    startDetached(storeBrightness(brightness == Brightness::Dark));
}

void ThemeSwitcher::setBrightnessWithoutStoring(Brightness brightness)
{
    m_brightness = brightness;
    rebuild();
}

void ThemeSwitcher::rebuild()
{
    m_theme = m_builder ? m_builder(m_brightness) : QVariant();
    emit themeChanged();
}

} // namespace orbelin::platform
