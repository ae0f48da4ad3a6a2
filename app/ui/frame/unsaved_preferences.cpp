#include "unsaved_preferences.h"

#include <QQuickWindow>

#include "model/settings.h"
#include "preference_store.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/search/search_page.h"

namespace orbelin {

UnsavedPreferencesNotice::UnsavedPreferencesNotice(QObject *parent)
    : QObject(parent)
{
    if (platform::PreferenceStore *store = Settings::sharedPref())
        connect(store, &platform::PreferenceStore::writeFailed, this, &UnsavedPreferencesNotice::tell);
}

void UnsavedPreferencesNotice::setShell(QQuickItem *shell)
{
    if (shell == m_shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

void UnsavedPreferencesNotice::setPageFrame(SnackBarHost *frame)
{
    if (frame == m_pageFrame)
        return;
    m_pageFrame = frame;
    emit pageFrameChanged();
}

QString UnsavedPreferencesNotice::message(const QString &why)
{
    return QStringLiteral("The preferences cannot be saved: ") + why;
}

void UnsavedPreferencesNotice::tell()
{
    if (m_told)
        return;
    // Where the keyboard is, when that is inside a page's frame or a
    // sheet's; else (on the shell itself, in the drawer or the grid-size
    // chooser) the page on top.
    QQuickWindow *window = m_shell ? m_shell->window() : nullptr;
    SnackBarHost *frame = window ? findPageFrame(window->activeFocusItem()) : nullptr;
    if (!frame || frame == findPageFrame(m_shell))
        frame = m_pageFrame;
    if (!frame)
        return; // nothing on screen yet: the next failure tells
    const platform::PreferenceStore *store = Settings::sharedPref();
    m_told = true;
    emit toldChanged();
    // As long as a failed installation's, with the same sign.
    frame->show(message(store ? store->writeError() : QString()), glyphValue(QStringLiteral("Icons.error_outline")),
                installFailureDuration);
}

} // namespace orbelin
