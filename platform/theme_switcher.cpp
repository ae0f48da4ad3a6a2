/*
 * Brightness changes run through setBrightnessWithoutStoring, which rebuilds the theme data and
 * emits themeChanged. A choice made through setBrightness is also written to the store by a
 * detached task, while a value read from the store skips that write and so isn't stored again.
 * Restoring waits for the store, then follows it.
 */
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
    // The switcher may be destroyed while the store is awaited; the QPointer is null then and the
    // result is dropped.
    if (switcher)
        switcher->followStore(store);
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

void ThemeSwitcher::followStore(PreferenceStore *store)
{
    m_store = store;
    // Following the same store twice adds no second connection, so one change still means one
    // rebuild.
    connect(store, &PreferenceStore::storedElsewhere, this, &ThemeSwitcher::followStored, Qt::UniqueConnection);
    followStored(preferenceKey);
}

void ThemeSwitcher::followStored(const QString &key)
{
    if (key != preferenceKey || !m_store)
        return;
    // An absent preference counts as false, hence Light, whatever brightness the constructor was
    // given.
    const bool dark = m_store->getBool(preferenceKey).value_or(false);
    setBrightnessWithoutStoring(dark ? Brightness::Dark : Brightness::Light);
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
