#include "networkutil.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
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

} // namespace

namespace detail {

std::string decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    switch (charsetOf(contentType)) {
    case Charset::Utf8: {
        QStringDecoder decoder(QStringDecoder::Utf8);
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

} // namespace detail

QCoro::Task<nlohmann::ordered_json> httpGetJson(QString url)
{
    const QNetworkRequest request{QUrl(url)};
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager().get(request), [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        throw std::runtime_error("http failed");
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    if (!status.isValid())
        throw std::runtime_error("http failed");

    const std::string text = detail::decodeBody(reply->readAll(),
                                                reply->rawHeader("Content-Type"));
    co_return nlohmann::ordered_json::parse(text);
}

} // namespace orbelin
