#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "async_helpers.h"
#include "http_test_server.h"
#include "ui/search/update_notice.h"
#include "url_launcher.h"
#include "util/networkutil.h"

using orbelin::httpGetJson;
using orbelin::test::awaitTask;
using orbelin::test::HttpTestServer;
using orbelin::test::SilentListener;
using Json = nlohmann::ordered_json;

namespace {

// The error message of a fetch that must fail; empty when it succeeded.
std::string failureOf(const QString &url)
{
    try {
        awaitTask(httpGetJson(url));
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

enum class Outcome { Value, HttpFailed, JsonError };

struct FetchCase {
    const char *name;
    int status;
    QByteArray contentType; // empty: no Content-Type header
    QByteArray body;
    Outcome outcome;
    const char *expected = ""; // the value's compact JSON, as UTF-8
};

void PrintTo(const FetchCase &c, std::ostream *os) { *os << c.name; }

const FetchCase fetchCases[] = {
    {"ObjectWithoutContentType", 200, "", R"({"version":"1.2.0","url":"https://x.example/get"})", Outcome::Value,
     R"({"version":"1.2.0","url":"https://x.example/get"})"},
    {"KeysKeepTheirOrder", 200, "application/json", R"({"z":1,"a":{"y":true,"b":null},"m":[3,2]})", Outcome::Value,
     R"({"z":1,"a":{"y":true,"b":null},"m":[3,2]})"},
    {"ArrayUnchanged", 200, "application/json", R"([1,"two",null,false,2.5,{"k":"v"}])", Outcome::Value,
     R"([1,"two",null,false,2.5,{"k":"v"}])"},
    {"Utf8Charset", 200, "application/json; charset=utf-8", "[\"caf\xc3\xa9 \xe2\x82\xac\"]", Outcome::Value,
     "[\"caf\xc3\xa9 \xe2\x82\xac\"]"},
    {"Utf8CharsetQuotedUpperCase", 200, "application/json;charset=\"UTF-8\"", "[\"\xc3\xa9\"]", Outcome::Value,
     "[\"\xc3\xa9\"]"},
    // The same bytes without a charset: each byte is one Latin-1 character.
    {"NoCharsetIsLatin1", 200, "application/json", "[\"caf\xc3\xa9\"]", Outcome::Value,
     "[\"caf\xc3\x83\xc2\xa9\"]"},
    {"Latin1Charset", 200, "application/json; charset=ISO-8859-1", "[\"caf\xe9\"]", Outcome::Value,
     "[\"caf\xc3\xa9\"]"},
    {"Latin1Alias", 200, "text/plain; charset=latin1", "[\"\xe9\"]", Outcome::Value, "[\"\xc3\xa9\"]"},
    // A charset we do not know falls back to Latin-1, so 0x80 is U+0080.
    {"UnknownCharsetIsLatin1", 200, "application/json; charset=windows-1252", "[\"\x80\"]", Outcome::Value,
     "[\"\xc2\x80\"]"},
    {"AsciiCharset", 200, "application/json; charset=us-ascii", R"({"a":"b"})", Outcome::Value, R"({"a":"b"})"},
    // A body not valid in its character set is refused.
    {"InvalidUtf8", 200, "application/json; charset=utf-8", "[\"caf\xe9\"]", Outcome::HttpFailed},
    {"NonAsciiUnderAscii", 200, "application/json; charset=US-ASCII", "[\"caf\xe9\"]", Outcome::HttpFailed},
    {"NoContent", 204, "application/json", "", Outcome::HttpFailed},
    {"Created", 201, "application/json", R"({"a":1})", Outcome::HttpFailed},
    {"NotFound", 404, "application/json", R"({"a":1})", Outcome::HttpFailed},
    {"ServerError", 500, "application/json", R"({"a":1})", Outcome::HttpFailed},
    {"EmptyBody", 200, "application/json", "", Outcome::JsonError},
    {"InvalidJson", 200, "application/json", "{\"a\":", Outcome::JsonError},
};

class HttpGetJsonCase : public ::testing::TestWithParam<FetchCase> {};

TEST_P(HttpGetJsonCase, Answers)
{
    const FetchCase &c = GetParam();
    HttpTestServer server;
    server.route("/get", HttpTestServer::response(c.status, c.contentType, c.body));
    auto fetch = [&] { return awaitTask(httpGetJson(server.url("/get"))); };

    switch (c.outcome) {
    case Outcome::Value:
        EXPECT_EQ(fetch().dump(), c.expected);
        break;
    case Outcome::HttpFailed:
        try {
            fetch();
            FAIL() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "http failed");
        }
        break;
    case Outcome::JsonError:
        EXPECT_THROW(fetch(), Json::parse_error);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, HttpGetJsonCase, ::testing::ValuesIn(fetchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HttpGetJson, SendsOnePlainGet)
{
    HttpTestServer server;
    server.route("/otherapps/info.php?app=obn&o=m&v=1.1.0", HttpTestServer::response(200, "", "[]"));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/otherapps/info.php?app=obn&o=m&v=1.1.0"))), Json::array());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].startsWith("GET /otherapps/info.php?app=obn&o=m&v=1.1.0 HTTP/1.1"));
}

// Redirects are the HTTP client's defaults: a move to a safe place is followed.
TEST(HttpGetJson, FollowsARedirect)
{
    HttpTestServer server;
    server.route("/old", HttpTestServer::response(302, "text/plain", "moved",
                                                  "Location: " + server.url("/new").toUtf8() + "\r\n"));
    server.route("/new", HttpTestServer::response(200, "application/json", R"({"moved":true})"));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/old"))).dump(), R"({"moved":true})");
}

// Without an answer the HTTP client's own error comes through.
TEST(HttpGetJson, NoAnswerFailsWithTheClientsError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString urls[] = {QStringLiteral("http://127.0.0.1:%1/get").arg(port), QStringLiteral("nope://x/get")};
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        try {
            awaitTask(httpGetJson(url));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STRNE(e.what(), "http failed");
            EXPECT_STRNE(e.what(), "");
        }
    }
}

TEST(HttpGetJson, BrokenConnectionFailsWithTheClientsError)
{
    HttpTestServer server;
    // Promises 100 bytes, sends 8, hangs up.
    server.route("/get", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n"
                         "Connection: close\r\n\r\n{\"a\":\"b");
    try {
        awaitTask(httpGetJson(server.url("/get")));
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        // The client's own error, not a reading of the cut-off body.
        EXPECT_STRNE(e.what(), "http failed");
    }
}

TEST(HttpGetJson, SeveralCallsInFlightAtOnce)
{
    HttpTestServer server;
    server.route("/a", HttpTestServer::response(200, "", R"({"n":1})"));
    server.route("/b", HttpTestServer::response(404, "", R"({"n":2})"));
    server.route("/c", HttpTestServer::response(200, "", R"({"n":3})"));
    auto a = httpGetJson(server.url("/a"));
    auto b = httpGetJson(server.url("/b"));
    auto c = httpGetJson(server.url("/c"));
    EXPECT_EQ(awaitTask(std::move(c))["n"], 3);
    EXPECT_THROW(awaitTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(awaitTask(std::move(a))["n"], 1);
}

// Strict UTF-8: every malformed sequence fails the request, at the end of
// the body (where a lax decoder keeps it as pending state) as elsewhere.
TEST(HttpGetJson, MalformedUtf8IsRefused)
{
    const QByteArray bad[] = {
        "\xc3",             // cut two-byte sequence
        "\xe2\x82",         // cut three-byte sequence
        "\xf0\x9f\x98",     // cut four-byte sequence
        "\x80",             // continuation byte alone
        "\xc0\xaf",         // overlong "/"
        "\xed\xa0\x80",     // UTF-16 surrogate
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        "\xff",
    };
    HttpTestServer server;
    for (const QByteArray &seq : bad) {
        SCOPED_TRACE(seq.toHex().toStdString());
        const QByteArray bodies[] = {"[\"a" + seq + "b\"]", "[\"a\"]" + seq, "[\"a" + seq};
        for (const QByteArray &body : bodies) {
            server.route("/get", HttpTestServer::response(200, "application/json; charset=utf-8", body));
            EXPECT_EQ(failureOf(server.url("/get")), "http failed") << body.toHex().toStdString();
        }
    }
    // The sequences whole are fine.
    server.route("/get", HttpTestServer::response(200, "application/json; charset=utf-8",
                                                  "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]"));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/get")))[0], "\u00e9\u20ac\U0001F600");
}

// Hostile answers fail as requests instead of crashing or freezing the
// program: too deep, too large, however the size is told or hidden.
TEST(HttpGetJson, DeepAndLargeAnswersAreRefused)
{
    const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
    const QByteArray big(50 * 1024 * 1024, ' ');
    const QByteArray justTooBig = "[\"" + QByteArray(orbelin::maxAnswerBytes, 'x') + "\"]";
    struct Case {
        const char *name;
        QByteArray response;
    };
    const Case cases[] = {
        {"100000 levels", HttpTestServer::response(200, "application/json", nested(100000))},
        {"one level too deep", HttpTestServer::response(200, "application/json", nested(orbelin::maxAnswerDepth + 1))},
        {"50 MB with its length", HttpTestServer::response(200, "application/json", "[" + big + "]")},
        {"just over the limit", HttpTestServer::response(200, "application/json", justTooBig)},
        // No length told: the body runs until the server closes.
        {"50 MB without a length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[" + big + "]"},
        // 50 MB that travel as about 50 KB: the limit is on what arrives unpacked.
        {"50 MB compressed", HttpTestServer::response(200, "application/json", qCompress("[" + big + "]").mid(4),
                                                       "Content-Encoding: deflate\r\n")},
        {"a large error page", HttpTestServer::response(500, "text/html", big)},
    };
    HttpTestServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/get", c.response);
        EXPECT_EQ(failureOf(server.url("/get")), "http failed");
    }

    // Up to the bounds, answers are taken.
    server.route("/get", HttpTestServer::response(200, "application/json", nested(orbelin::maxAnswerDepth)));
    EXPECT_TRUE(awaitTask(httpGetJson(server.url("/get"))).is_array());
    const QByteArray largest = "[\"" + QByteArray(orbelin::maxAnswerBytes - 4, 'x') + "\"]";
    server.route("/get", HttpTestServer::response(200, "application/json", largest));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/get")))[0].get<std::string>().size(), orbelin::maxAnswerBytes - 4);
    // Brackets inside strings are text, not depth.
    const QByteArray brackets = "[\"" + QByteArray(10000, '[') + "\\\"{\"]";
    server.route("/get", HttpTestServer::response(200, "application/json", brackets));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/get")))[0].get<std::string>().size(), 10002u);
}

// A server that never answers: the request ends at its timeout, with its
// connection closed, and with it every other request held the same way.
TEST(HttpGetJson, ASilentServerTimesOut)
{
    orbelin::detail::setRequestTimeoutForTesting(300);
    HttpTestServer server;
    server.hold("/get");
    auto a = httpGetJson(server.url("/get"));
    auto b = httpGetJson(server.url("/get"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 2; }, 5000));
    for (auto *task : {&a, &b}) {
        try {
            awaitTask(std::move(*task), 5000);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "http timed out");
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    orbelin::detail::setRequestTimeoutForTesting(0);
}

// A server that takes the connection and never begins the TLS handshake:
// the request times out and its socket closes with it; the server sees the
// client hang up instead of a connection held until the program ends.
TEST(HttpGetJson, AHungTlsHandshakeTimesOutAndClosesItsConnection)
{
    orbelin::detail::setRequestTimeoutForTesting(300);
    SilentListener listener;
    const QString url = QStringLiteral("https://127.0.0.1:%1/orbelin/version.php").arg(listener.port());
    auto request = httpGetJson(url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.connected(); }, 5000)) << "no connection made";
    try {
        awaitTask(std::move(request), 5000);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "http timed out");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.allClosed(); }, 5000)) << "the client kept the connection open";

    // The next request to a server that answers is made as before.
    HttpTestServer server;
    server.route("/get", HttpTestServer::response(200, "application/json", R"({"n":1})"));
    EXPECT_EQ(awaitTask(httpGetJson(server.url("/get")))["n"], 1);
    orbelin::detail::setRequestTimeoutForTesting(0);
}

TEST(JsonNesting, CountsBracketsOutsideStrings)
{
    using orbelin::jsonNestedDeeperThan;
    EXPECT_FALSE(jsonNestedDeeperThan("", 0));
    EXPECT_FALSE(jsonNestedDeeperThan("1", 0));
    EXPECT_TRUE(jsonNestedDeeperThan("[]", 0));
    EXPECT_FALSE(jsonNestedDeeperThan("[[],{},[{}]]", 3));
    EXPECT_TRUE(jsonNestedDeeperThan("[[],{},[{}]]", 2));
    EXPECT_FALSE(jsonNestedDeeperThan(R"(["[[[\"[[[", {"{{": "]]]"}])", 2));
    EXPECT_TRUE(jsonNestedDeeperThan(R"(["\\", [[]]])", 2)) << "an escaped backslash ends no string";
}

// The update check takes only an answer it can show and open: a version
// text, of any length, and a web link, in an answer of sane size. Anything
// else fails the check and raises no bar; the bar's tap opens only a web link.
TEST(UpdateCheck, OnlyAWebLinkAndAVersionTextInASaneAnswerRaiseTheNotice)
{
    using orbelin::UpdateNotice;
    HttpTestServer server;
    UpdateNotice::setUpdateCheckUrlForTesting(server.url("/orbelin/version.php"));
    QStringList opened;
    orbelin::platform::UrlLauncher::instance().setOpenerForTesting([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    const auto answer = [&](const Json &value) {
        server.route("/orbelin/version.php",
                     HttpTestServer::response(200, "application/json", QByteArray::fromStdString(value.dump())));
    };

    const char *hostile[] = {
        "mailto:a@b.example?attach=/home/user/.ssh/id_rsa",
        "mailto:a@b.example",
        "file:///home/user/.ssh/id_rsa",
        "javascript:alert(1)",
        "smb://evil.example/share",
        "https://bank.example@evil.example/",
        "https:///path",
        "",
    };
    testing::internal::CaptureStdout(); // the check prints each answer
    for (const char *url : hostile) {
        SCOPED_TRACE(url);
        UpdateNotice::instance().resetForTesting();
        answer({{"version", "1.2.0"}, {"url", url}});
        EXPECT_THROW(awaitTask(orbelin::checkForUpdate()), std::runtime_error);
        EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
    }
    for (const Json &version : {Json(1.2), Json(nullptr), Json::array({"1.2.0"}), Json::object()}) {
        SCOPED_TRACE(version.dump());
        UpdateNotice::instance().resetForTesting();
        answer({{"version", version}, {"url", "https://apps.example/get"}});
        EXPECT_THROW(awaitTask(orbelin::checkForUpdate()), std::runtime_error);
        EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
    }
    // A version too large for any answer the app takes.
    UpdateNotice::instance().resetForTesting();
    answer({{"version", std::string(orbelin::maxAnswerBytes, '9')}, {"url", "https://apps.example/get"}});
    EXPECT_THROW(awaitTask(orbelin::checkForUpdate()), std::runtime_error);
    EXPECT_FALSE(UpdateNotice::instance().updateAvailable());
    // Within that, any length: the bar shows what fits.
    const std::string longVersion(orbelin::maxAnswerBytes - 100, '9');
    answer({{"version", longVersion}, {"url", "https://apps.example/get"}});
    awaitTask(orbelin::checkForUpdate());
    EXPECT_TRUE(UpdateNotice::instance().updateAvailable());
    EXPECT_EQ(UpdateNotice::instance().updateVersion(), QString::fromStdString(longVersion));
    UpdateNotice::instance().resetForTesting();
    server.route("/orbelin/version.php", HttpTestServer::response(200, "application/json",
                                                                  QByteArray(100000, '[') + QByteArray(100000, ']')));
    EXPECT_THROW(awaitTask(orbelin::checkForUpdate()), std::runtime_error);
    EXPECT_FALSE(UpdateNotice::instance().updateAvailable());

    answer({{"version", "1.2.0"}, {"url", "https://apps.example/get"}});
    awaitTask(orbelin::checkForUpdate());
    EXPECT_TRUE(UpdateNotice::instance().updateAvailable());
    UpdateNotice::instance().download();
    // A notice announced otherwise still opens no other kind of address.
    UpdateNotice::instance().announce("1.3.0", "file:///etc/passwd");
    UpdateNotice::instance().download();
    // A link is handed to the launcher before the tap returns.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, QStringList{"https://apps.example/get"});

    orbelin::platform::UrlLauncher::instance().setOpenerForTesting({});
    UpdateNotice::setUpdateCheckUrlForTesting({});
    UpdateNotice::instance().resetForTesting();
}

} // namespace
