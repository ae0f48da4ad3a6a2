#pragma once

// The app's one way of talking to a web server: GET a URL and decode the
// JSON of the answer.

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "orbelin_export.h"

namespace orbelin {

// The JSON value of a status-200 answer, objects keeping the order of their
// keys. Fails with "http failed" for any other status, with the HTTP
// client's error when no answer arrives, with a decoding error when the body
// is not valid in its character set, and with the JSON reader's error.
ORBELIN_EXPORT QCoro::Task<nlohmann::ordered_json> httpGetJson(QString url);

namespace detail {
// The body as UTF-8, decoded by the charset of a Content-Type value: UTF-8
// and US-ASCII strictly, Latin-1 for no charset or any other one.
ORBELIN_EXPORT std::string decodeBody(const QByteArray &body, const QByteArray &contentType);
} // namespace detail

} // namespace orbelin
