#pragma once

// The app's one way of talking to a web server: GET a URL and decode the
// JSON of the answer.

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

#include "orbelin_export.h"

namespace orbelin {

// The JSON value of a status-200 answer, objects keeping the order of their
// keys. Fails with "http failed" for any other status and for an answer it
// refuses (a body larger than maxAnswerBytes, not valid in its character
// set, or nested deeper than maxAnswerDepth); with "http timed out" when the
// whole answer has not arrived within the request timeout (the request is
// then aborted and its connection closed, in the TLS handshake as after
// it); with the HTTP client's error when no answer arrives; and with the
// JSON reader's error.
ORBELIN_EXPORT QCoro::Task<nlohmann::ordered_json> httpGetJson(QString url);

// Bounds on what a server may send: larger or deeper answers are refused
// before anything is built from them, so nothing later (the JSON writer,
// the screens) meets an unbounded value.
inline constexpr qint64 maxAnswerBytes = 1024 * 1024;
inline constexpr int maxAnswerDepth = 512;
inline constexpr int requestTimeoutMs = 15000;

// Whether JSON text nests arrays and objects deeper than `limit` levels.
// Only the brackets outside strings count; the text need not be valid.
ORBELIN_EXPORT bool jsonNestedDeeperThan(std::string_view text, int limit);

namespace detail {
// The body as UTF-8, decoded by the charset of a Content-Type value: UTF-8
// and US-ASCII strictly (a malformed or cut sequence throws), Latin-1 for
// no charset or any other one.
ORBELIN_EXPORT std::string decodeBody(const QByteArray &body, const QByteArray &contentType);

// Tests: another request timeout; 0 restores requestTimeoutMs.
ORBELIN_EXPORT void setRequestTimeoutForTesting(int ms);
} // namespace detail

} // namespace orbelin
