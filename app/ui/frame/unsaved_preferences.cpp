#include "unsaved_preferences.h"

#include "model/settings.h"
#include "preference_store.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/search/search_page.h"

namespace orbelin {

UnsavedPreferencesNotice::UnsavedPreferencesNotice(QObject *parent)
    : FrameNotice(parent)
{
    if (platform::PreferenceStore *store = Settings::sharedPref())
        connect(store, &platform::PreferenceStore::writeFailed, this, &UnsavedPreferencesNotice::tell);
}

QString UnsavedPreferencesNotice::message(const QString &why)
{
    return QStringLiteral("The preferences cannot be saved: ") + why;
}

void UnsavedPreferencesNotice::tell()
{
    const platform::PreferenceStore *store = Settings::sharedPref();
    // As long as a failed installation's, with the same sign. With nothing
    // on screen yet, the next failure tells.
    tellOnce(message(store ? store->writeError() : QString()),
             fixedGlyphValue(QStringLiteral("Icons.error_outline")), installFailureDuration);
}

} // namespace orbelin
