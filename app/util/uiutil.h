#pragma once

// Small pieces several screens share: the code snippet copied to the
// clipboard with its snack bar, the favourite heart, the licence box, and
// the app's one way of opening a URL.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>

#include "fileutil.h"
#include "model/theme.h"
#include "orbelin_export.h"

class QQuickItem;

namespace orbelin {

inline constexpr std::chrono::milliseconds snackBarDuration{3000};

// "Icon(<Set>.<member>)", the parts taken as they are.
ORBELIN_EXPORT QString codeSnippet(const QString &setKey, const QString &member);
// The snack bar's two lines: the snippet and "copied to clipboard".
ORBELIN_EXPORT QString copiedMessage(const QString &setKey, const QString &member);

// The heart: favoriteRed for a favourite, else the theme's dim text colour
// at alpha 50.
ORBELIN_EXPORT QColor favoriteIconColor(bool isFavorite, bool isDark);
// favoriteRed for exactly "GPL", licenseGrey for every other licence.
ORBELIN_EXPORT QColor licenseBorderColor(const QString &license);

// Opens the URL with the system's handler when it can be opened. Never
// fails: whatever goes wrong is dropped without a word.
ORBELIN_EXPORT QCoro::Task<void> launchUrl(QString url);

// The snack bar of one page frame. A page (or a sheet) declares one on the
// item or popup that encloses its content, which makes it that object's
// child; a newer message replaces the one on show.
class ORBELIN_EXPORT SnackBarHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged BINDABLE bindableText)
    Q_PROPERTY(QVariant glyph READ glyph NOTIFY glyphChanged BINDABLE bindableGlyph)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged BINDABLE bindableShown)

public:
    explicit SnackBarHost(QObject *parent = nullptr);

    QString text() const { return m_text; }
    QBindable<QString> bindableText() const { return &m_text; }
    QVariant glyph() const { return m_glyph; }
    QBindable<QVariant> bindableGlyph() const { return &m_glyph; }
    bool shown() const { return m_shown; }
    QBindable<bool> bindableShown() const { return &m_shown; }
    // Tests: how many messages were shown, so that a message shown again
    // with the same text can be told from none.
    int shownCountForTesting() const { return m_shownCount; }
    // How long the message on show stays, in all.
    int durationMs() const { return m_timer.interval(); }
    int remainingMs() const { return m_timer.isActive() ? m_timer.remainingTime() : 0; }

    void show(const QString &text, const QVariant &glyph, std::chrono::milliseconds duration);
    Q_INVOKABLE void hide();

signals:
    void textChanged();
    void glyphChanged();
    void shownChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(SnackBarHost, QString, m_text, &SnackBarHost::textChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SnackBarHost, QVariant, m_glyph, &SnackBarHost::glyphChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SnackBarHost, bool, m_shown, &SnackBarHost::shownChanged)
    int m_shownCount = 0;
    QTimer m_timer;
};

// The snack bar host of the nearest page frame that encloses the item (the
// first item or popup on the way up that has one as its child), or nullptr.
ORBELIN_EXPORT SnackBarHost *findPageFrame(QQuickItem *context);

// Puts the snippet on the clipboard, then shows the confirmation for three
// seconds in the page frame around context. The licence plays no part. Fails
// without a snack bar when the clipboard does not take the text, and when no
// page frame encloses context.
ORBELIN_EXPORT QCoro::Task<void> copyToClipboard(QPointer<QQuickItem> context, QString setKey,
                                                 QString member, QString license);

// The helpers for QML.
class ORBELIN_EXPORT UiUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Starts the copy; a failure is reported, not shown.
    Q_INVOKABLE void copyToClipboard(QQuickItem *context, const QString &setKey, const QString &member,
                                     const QString &license) const;
    Q_INVOKABLE QColor favoriteColor(bool isFavorite, bool isDark) const { return favoriteIconColor(isFavorite, isDark); }
    // The favourite button's name for a screen reader: what a press does.
    Q_INVOKABLE QString favoriteButtonName(bool isFavorite) const
    {
        return isFavorite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites");
    }
    // The theme's dim text colour at an alpha of the screen's own.
    Q_INVOKABLE QColor dimColor(bool isDark, int alpha) const;
    Q_INVOKABLE QColor licenseColor(const QString &license) const { return licenseBorderColor(license); }
    Q_INVOKABLE QString prettyFileSize(double bytes) const { return orbelin::prettyFileSize(qint64(bytes)); }
    // The page frame around item, as findPageFrame finds it, or null.
    Q_INVOKABLE orbelin::SnackBarHost *pageFrameOf(QQuickItem *item) const { return findPageFrame(item); }
};

} // namespace orbelin
