#pragma once

// Tells the user, once a run, that the preferences cannot be saved: at the
// first write to the file that fails, a snack bar with the reason, in the
// frame the keyboard is in (a page's or a sheet's), else the page on top's.
// The store keeps trying; a run that ends with changes unwritten names them
// on stderr.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "util/uiutil.h"

namespace orbelin {

class ORBELIN_EXPORT UnsavedPreferencesNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application shell, over which the sheets open.
    Q_PROPERTY(QQuickItem *shell READ shell WRITE setShell NOTIFY shellChanged)
    // The frame of the page on top (the shell's own for a page without one).
    Q_PROPERTY(orbelin::SnackBarHost *pageFrame READ pageFrame WRITE setPageFrame NOTIFY pageFrameChanged)
    Q_PROPERTY(bool told READ told NOTIFY toldChanged)

public:
    // Watches the preference store that Settings opened.
    explicit UnsavedPreferencesNotice(QObject *parent = nullptr);

    QQuickItem *shell() const { return m_shell; }
    void setShell(QQuickItem *shell);
    SnackBarHost *pageFrame() const { return m_pageFrame; }
    void setPageFrame(SnackBarHost *frame);
    bool told() const { return m_told; }

    // The snack bar's text for a reason such as "<file> is a folder".
    static QString message(const QString &why);

signals:
    void shellChanged();
    void pageFrameChanged();
    void toldChanged();

private:
    void tell();

    QPointer<QQuickItem> m_shell;
    QPointer<SnackBarHost> m_pageFrame;
    bool m_told = false;
};

} // namespace orbelin
