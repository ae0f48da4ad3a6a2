#pragma once

// A message the program tells once a run, in a snack bar where the user is:
// in the sheet the keyboard is in, else on the page on top. The shell
// (Main.qml) declares one object per kind of message and binds its shell and
// the page on top's frame.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>

#include "orbelin_export.h"
#include "util/uiutil.h"

namespace orbelin {

class ORBELIN_EXPORT FrameNotice : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // The application shell, over which the sheets open.
    Q_PROPERTY(QQuickItem *shell READ shell WRITE setShell NOTIFY shellChanged)
    // The frame of the page on top (the shell's own for a page without one).
    Q_PROPERTY(orbelin::SnackBarHost *pageFrame READ pageFrame WRITE setPageFrame NOTIFY pageFrameChanged)
    Q_PROPERTY(bool told READ told NOTIFY toldChanged)

public:
    explicit FrameNotice(QObject *parent = nullptr);

    QQuickItem *shell() const { return m_shell; }
    void setShell(QQuickItem *shell);
    SnackBarHost *pageFrame() const { return m_pageFrame; }
    void setPageFrame(SnackBarHost *frame);
    bool told() const { return m_told; }

signals:
    void shellChanged();
    void pageFrameChanged();
    void toldChanged();

protected:
    // Shows the message unless one was told this run; false while nothing
    // is on screen to show it in (nothing is told then).
    bool tellOnce(const QString &text, const QVariant &glyph, std::chrono::milliseconds duration);

private:
    // Whether frame is one of the stacked pages' own.
    bool isPagesFrame(const SnackBarHost *frame) const;

    QPointer<QQuickItem> m_shell;
    QPointer<SnackBarHost> m_pageFrame;
    bool m_told = false;
};

} // namespace orbelin
