#pragma once

// The maker's server, home page and mail address: build settings (CMake's
// ORBELIN_SERVER_HOST, ORBELIN_HOME_PAGE and ORBELIN_MAIL_ADDRESS), each
// empty unless the build names one. What is empty is not configured, and
// the app never reaches for it: without a server no update check and no
// other-apps request is made and the built-in other app has no image to
// load; without a home page or a mail address the settings page's row for
// it has no action.

#include <QString>
#include <optional>

#include "orbelin_export.h"

namespace orbelin {

struct Maker {
    QString serverHost;  // host (and port) of the maker's server
    QString homePage;    // address of the maker's home page
    QString mailAddress; // the developer's mail address

    // "https://" and the server's host; empty when no server is configured.
    QString serverOrigin() const;
};

// The build's settings, or those a test set.
ORBELIN_EXPORT const Maker &maker();
// Tests: other settings for the rest of the process; std::nullopt gives the
// build's back.
ORBELIN_EXPORT void setMakerForTesting(std::optional<Maker> settings);

} // namespace orbelin
