#pragma once

// Opens URLs with the system's handler. Only web pages and mail links are
// ever handed on: a URL from a server's answer could name any scheme, and
// "file:", "javascript:" or a custom handler must not be reachable that way.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// True for an http or https URL with a host and no user name, and for a
// mailto URL with an address whose fields are only to, cc, bcc, subject
// and body; false for anything else, malformed text included.
ORBELIN_PLATFORM_EXPORT bool canOpenUrl(const QString &url);
// The web half of canOpenUrl: an http or https URL with a host and no
// user name. Links that come from outside the app may only be these.
ORBELIN_PLATFORM_EXPORT bool isWebUrl(const QString &url);

// The system's handler refused a URL.
class ORBELIN_PLATFORM_EXPORT UrlLaunchError : public std::runtime_error {
public:
    explicit UrlLaunchError(const QString &url);
};

class ORBELIN_PLATFORM_EXPORT UrlLauncher {
public:
    // The launcher UrlLauncherPlugin registered; throws MissingPluginError
    // when that plug-in was not registered.
    static UrlLauncher &instance();

    // Whether launch() would hand the URL on.
    QCoro::Task<bool> canLaunch(QString url);
    // Opens the URL in its default handler (the browser, the mail program).
    // Fails with UrlLaunchError for a URL canLaunch refuses or that the
    // system could not open.
    QCoro::Task<void> launch(QString url);

    // Tests: every URL goes to `opener` instead of the system; it answers
    // whether opening worked. An empty function restores the system.
    using Opener = std::function<bool(const QUrl &)>;
    void setOpenerForTesting(Opener opener);

private:
    friend class UrlLauncherPlugin; // makes the one launcher when it registers
    UrlLauncher() = default;
    Opener m_opener;
};

} // namespace orbelin::platform
