#include "networkutil.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace orbelin {

namespace {

QNetworkAccessManager &manager()
{
    // One for the run, on the event-loop thread; never deleted.
    static QNetworkAccessManager *const nam = new QNetworkAccessManager;
    return *nam;
}

enum class Charset { Utf8, Ascii, Latin1 };

// The "charset" parameter of a Content-Type value, lower case, unquoted.
QByteArray charsetParameter(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

Charset charsetOf(const QByteArray &contentType)
{
    const QByteArray name = charsetParameter(contentType);
    static const QList<QByteArray> utf8Names{"utf-8", "utf8", "csutf8"};
    static const QList<QByteArray> asciiNames{
        "us-ascii", "ascii", "us", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
        "iso_646.irv:1991", "iso646-us", "ibm367", "cp367", "csascii"};
    if (utf8Names.contains(name))
        return Charset::Utf8;
    if (asciiNames.contains(name))
        return Charset::Ascii;
    // ISO-8859-1 under any of its names, no charset at all, or one we do not
    // know.
    return Charset::Latin1;
}

int timeoutOverrideMs = 0;

// What has arrived of one answer, and why it was cut off, if it was.
struct Reading {
    enum Refusal { None, TooLarge, TimedOut };
    QByteArray body;
    Refusal refusal = None;

    void refuse(QNetworkReply *reply, Refusal why)
    {
        if (refusal != None)
            return;
        refusal = why;
        body.clear();
        reply->abort(); // closes the connection; finished() follows
    }
    // Moves what the reply holds into the body, up to the limit.
    void take(QNetworkReply *reply)
    {
        if (refusal != None)
            return;
        body += reply->readAll();
        if (body.size() > maxAnswerBytes)
            refuse(reply, TooLarge);
    }
};

} // namespace

bool jsonNestedDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

namespace detail {

std::string decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    switch (charsetOf(contentType)) {
    case Charset::Utf8: {
        // Stateless: a sequence cut off at the end is an error, not state
        // kept for a next chunk that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(body);
        if (decoder.hasError())
            throw std::runtime_error("invalid UTF-8 in the answer");
        return text.toStdString();
    }
    case Charset::Ascii:
        for (const char c : body) {
            if (static_cast<unsigned char>(c) > 0x7f)
                throw std::runtime_error("invalid US-ASCII in the answer");
        }
        return body.toStdString();
    case Charset::Latin1:
        break;
    }
    return QString::fromLatin1(body).toStdString();
}

void setRequestTimeoutForTesting(int ms)
{
    timeoutOverrideMs = ms;
}

} // namespace detail

QCoro::Task<nlohmann::ordered_json> httpGetJson(QString url)
{
    QNetworkRequest request{QUrl(url)};
    // A compressed body that unpacks to more than any answer we take is
    // refused by the client itself as soon as it shows (a bomb of a few KB
    // must not unpack whole first).
    request.setDecompressedSafetyCheckThreshold(maxAnswerBytes);
    // The connection closes once its requests are done. Kept for reuse, as
    // the client does by default, a connection whose request was aborted in
    // the TLS handshake stays open in the manager's connection cache (Qt
    // 6.4 drops only the request, the channel goes on waiting for the
    // server) until the cache lets it go two minutes later.
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(manager().get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    // Filled by the reply's signals while it arrives. Shared with the
    // handlers, which outlive this frame until the reply is deleted.
    auto reading = std::make_shared<Reading>();
    QNetworkReply *const r = reply.get();
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, reading] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxAnswerBytes)
            reading->refuse(r, Reading::TooLarge);
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, reading] { reading->take(r); });
    // The whole exchange, not just a pause between bytes: a server that
    // trickles its answer is cut off too.
    auto *deadline = new QTimer(r);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, r, [r, reading] { reading->refuse(r, Reading::TimedOut); });
    deadline->start(timeoutOverrideMs > 0 ? timeoutOverrideMs : requestTimeoutMs);

    co_await r;
    deadline->stop();

    if (reading->refusal == Reading::TooLarge)
        throw std::runtime_error("http failed");
    if (reading->refusal == Reading::TimedOut)
        throw std::runtime_error("http timed out");
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        throw std::runtime_error("http failed");
    // The client refused to unpack the body.
    if (r->error() == QNetworkReply::UnknownContentError && r->hasRawHeader("Content-Encoding"))
        throw std::runtime_error("http failed");
    if (r->error() != QNetworkReply::NoError)
        throw std::runtime_error(r->errorString().toStdString());
    if (!status.isValid())
        throw std::runtime_error("http failed");
    reading->take(r);
    if (reading->refusal == Reading::TooLarge)
        throw std::runtime_error("http failed");

    std::string text;
    try {
        text = detail::decodeBody(reading->body, r->rawHeader("Content-Type"));
    } catch (const std::runtime_error &) {
        throw std::runtime_error("http failed");
    }
    if (jsonNestedDeeperThan(text, maxAnswerDepth))
        throw std::runtime_error("http failed");
    co_return nlohmann::ordered_json::parse(text);
}

} // namespace orbelin
