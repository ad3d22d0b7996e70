/*
 * Implements the request lookups, query decoding and reply constructors. A query string is split
 * on '&', and each side of an item's first '=' is percent-decoded. Lookups scan the decoded pairs
 * in order. A reply carries either shared bytes or an open file, whose descriptor is closed by the
 * OpenFile destructor.
 */
#include "http_message.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <unistd.h>

namespace verso::service {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // Example: "%2F" becomes the single byte 47, and "a+b%21" becomes "a b!".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool HttpRequest::hasParam(std::string_view name) const
{
    // A linear scan over the decoded pairs. A name given twice matches, and param returns its
    // first value.
    for (const auto &[key, value] : query) {
        if (key == name)
            return true;
    }
    return false;
}

std::string HttpRequest::param(std::string_view name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // With no further '&', the rest of the text is the last item. The empty items in "a&&b" or
        // a trailing '&' are skipped.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        // A name without '=', as in "flag", becomes the pair ("flag", "").
        if (equals == std::string_view::npos)
            pairs.emplace_back(decoded(item), std::string());
        else
            pairs.emplace_back(decoded(item.substr(0, equals)), decoded(item.substr(equals + 1)));
    }
    return pairs;
}

OpenFile::~OpenFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

std::uint64_t HttpReply::bodySize() const
{
    // When both a file and bytes are set, the file's size wins, matching what the writer sends.
    if (file)
        return file->size;
    return body ? body->size() : 0;
}

HttpReply HttpReply::content(int status, std::string bytes, std::string contentType)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::make_shared<const std::string>(std::move(bytes));
    return reply;
}

HttpReply HttpReply::error(int status, std::string_view message)
{
    // QString::fromUtf8 replaces invalid bytes, and QJsonDocument escapes quotes and control
    // characters, so any message gives valid JSON.
    const QJsonObject body{{QStringLiteral("error"), QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))}};
    return content(status, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                   "application/json; charset=utf-8");
}

} // namespace verso::service
