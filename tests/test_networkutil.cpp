#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "async_helpers.h"
#include "http_test_server.h"
#include "util/networkutil.h"

using orbelin::httpGetJson;
using orbelin::test::awaitTask;
using orbelin::test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

enum class Outcome { Value, HttpFailed, DecodeError, JsonError };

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
    {"InvalidUtf8", 200, "application/json; charset=utf-8", "[\"caf\xe9\"]", Outcome::DecodeError},
    {"NonAsciiUnderAscii", 200, "application/json; charset=US-ASCII", "[\"caf\xe9\"]", Outcome::DecodeError},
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
    case Outcome::DecodeError:
        try {
            fetch();
            FAIL() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STRNE(e.what(), "http failed");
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

} // namespace
