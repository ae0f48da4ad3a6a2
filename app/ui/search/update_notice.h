#pragma once

// The update notice: what the update check found, shared by every search
// page for the whole run, and the bar's tap. Whether there is an update, the
// bar's text and whether a check runs are bindings over what the notice
// holds.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT UpdateNotice : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged BINDABLE bindableUpdateAvailable)
    Q_PROPERTY(QString barText READ barText NOTIFY barTextChanged BINDABLE bindableBarText)
    // An update check is under way.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged BINDABLE bindableChecking)

public:
    static UpdateNotice &instance();

    bool updateAvailable() const { return m_updateAvailable; }
    QBindable<bool> bindableUpdateAvailable() const { return &m_updateAvailable; }
    std::optional<QString> updateUrl() const { return m_updateUrl; }
    std::optional<QString> updateVersion() const { return m_updateVersion; }
    // "Update <version> available. Download ⬇", the version as isolatedText.
    QString barText() const { return m_barText; }
    QBindable<QString> bindableBarText() const { return &m_barText; }
    bool checking() const { return m_checking; }
    QBindable<bool> bindableChecking() const { return &m_checking; }

    // Once set, the notice stays for the run.
    void announce(const QString &version, const QString &url);

    // The bar's tap: prints "download" and opens the update's address if it
    // is a web link.
    Q_INVOKABLE void download();

    // The update check's address on the maker's server; empty when no
    // server is configured (maker()).
    static QString updateCheckUrl();
    // Tests: another address (empty: the real one), and a fresh notice.
    static void setUpdateCheckUrlForTesting(const QString &url);
    void resetForTesting();

signals:
    void updateAvailableChanged();
    void barTextChanged();
    void checkingChanged();

private:
    friend QCoro::Task<void> checkForUpdate();
    // Counts the checks under way while it lives.
    class Check {
    public:
        Check();
        ~Check();
        Check(const Check &) = delete;
        Check &operator=(const Check &) = delete;
    };

    UpdateNotice();
    // Sets what the notice tells: there is an update when it has a version.
    void setUpdate(std::optional<QString> url, std::optional<QString> version);
    Q_OBJECT_BINDABLE_PROPERTY(UpdateNotice, int, m_checks)
    std::optional<QString> m_updateUrl;
    Q_OBJECT_BINDABLE_PROPERTY(UpdateNotice, std::optional<QString>, m_updateVersion)

    // Bindings over the properties above, set up by the constructor.
    Q_OBJECT_BINDABLE_PROPERTY(UpdateNotice, bool, m_updateAvailable, &UpdateNotice::updateAvailableChanged)
    Q_OBJECT_BINDABLE_PROPERTY(UpdateNotice, QString, m_barText, &UpdateNotice::barTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(UpdateNotice, bool, m_checking, &UpdateNotice::checkingChanged)
};

// QML's view of the one notice.
class ORBELIN_EXPORT UpdateNoticeForeign {
    Q_GADGET
    QML_FOREIGN(orbelin::UpdateNotice)
    QML_NAMED_ELEMENT(UpdateNotice)
    QML_SINGLETON
public:
    static UpdateNotice *create(QQmlEngine *, QJSEngine *);
};

// Asks the server for the current version and announces any other one than
// qnVersion; with no server configured it asks nothing and completes. Fails,
// announcing nothing, when the server cannot be asked, its answer is larger
// than httpGetJson takes, or it is not an object with a text "version" (of
// any length: the bar cuts what does not fit) and a "url" that is a web link.
ORBELIN_EXPORT QCoro::Task<void> checkForUpdate();

// A text from elsewhere, for a line of the program's own words: each of its
// paragraphs between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
// ISOLATE, with every isolate it begins closed and every close it has of no
// isolate of its own left out, so that no directional control in it
// reorders the words around it. What shows of it is otherwise the same.
ORBELIN_EXPORT QString isolatedText(const QString &text);

} // namespace orbelin
