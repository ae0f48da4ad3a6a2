#include "uiutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <stdexcept>

#include "model/theme.h"
#include "ui/controls/catalogue_qml.h"
#include "uncaught.h"
#include "url_launcher.h"

namespace orbelin {

QCoro::Task<void> launchUrl(QString url)
{
    try {
        platform::UrlLauncher &launcher = platform::UrlLauncher::instance();
        if (co_await launcher.canLaunch(url))
            co_await launcher.launch(url);
    } catch (...) {
        // Nothing is shown and nothing is said: callers await this unguarded.
    }
}

QString codeSnippet(const QString &setKey, const QString &member)
{
    return QStringLiteral("Icon(") + setKey + QLatin1Char('.') + member + QLatin1Char(')');
}

QString copiedMessage(const QString &setKey, const QString &member)
{
    return codeSnippet(setKey, member) + QStringLiteral("\ncopied to clipboard");
}

QColor favoriteIconColor(bool isFavorite, bool isDark)
{
    if (isFavorite)
        return QColor::fromRgba(favoriteRed);
    return getTheme(isDark ? Brightness::Dark : Brightness::Light).dim(50);
}

QColor UiUtil::dimColor(bool isDark, int alpha) const
{
    return getTheme(isDark ? Brightness::Dark : Brightness::Light).dim(alpha);
}

QColor licenseBorderColor(const QString &license)
{
    return QColor::fromRgba(license == QLatin1String("GPL") ? favoriteRed : licenseGrey);
}

SnackBarHost::SnackBarHost(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::hide);
}

void SnackBarHost::show(const QString &text, const QVariant &glyph, std::chrono::milliseconds duration)
{
    // One update: a binding over them sees the new message whole, and each
    // tells its change only when it has one.
    Qt::beginPropertyUpdateGroup();
    m_text = text;
    m_glyph = glyph;
    m_shown = true;
    Qt::endPropertyUpdateGroup();
    ++m_shownCount;
    m_timer.start(duration);
}

void SnackBarHost::hide()
{
    m_timer.stop();
    m_shown = false;
}

namespace {
// A frame's host is declared on it, so it is one of its own children; a
// host further down belongs to a frame inside this one.
SnackBarHost *hostOf(QObject *object)
{
    return object ? object->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

SnackBarHost *findPageFrame(QQuickItem *context)
{
    for (QQuickItem *item = context; item; item = item->parentItem()) {
        if (SnackBarHost *host = hostOf(item))
            return host;
        // A popup's item has the popup as its QObject parent, which is
        // where a sheet declares its frame.
        QObject *owner = item->parent();
        if (owner && !qobject_cast<QQuickItem *>(owner))
            if (SnackBarHost *host = hostOf(owner))
                return host;
    }
    return nullptr;
}

QCoro::Task<void> copyToClipboard(QPointer<QQuickItem> context, QString setKey, QString member, QString license)
{
    Q_UNUSED(license);
    const QString snippet = codeSnippet(setKey, member);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw std::runtime_error("no clipboard");
    // QClipboard writes synchronously; reading back tells whether it took.
    clipboard->setText(snippet);
    if (clipboard->text() != snippet)
        throw std::runtime_error("clipboard write failed");
    SnackBarHost *frame = findPageFrame(context.data());
    if (!frame)
        throw std::runtime_error("no page frame to show the snack bar in");
    frame->show(copiedMessage(setKey, member), fixedGlyphValue(QStringLiteral("MdiIcons.clipboardCheck")),
                snackBarDuration);
    co_return;
}

void UiUtil::copyToClipboard(QQuickItem *context, const QString &setKey, const QString &member,
                             const QString &license) const
{
    platform::startDetached(orbelin::copyToClipboard(QPointer<QQuickItem>(context), setKey, member, license));
}

} // namespace orbelin
