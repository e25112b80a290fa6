/*
 * Header lookups compare names case-insensitively and stop at the first match, so a repeated
 * header yields its first value and a missing one an empty array. methodFromName needs the exact
 * uppercase name: "get" or an unknown method becomes Other.
 */
#include "http/http_request.h"

namespace tarvo::cloud {

QByteArray HttpRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpRequest::Method HttpRequest::methodFromName(QByteArrayView name) {
    static const QList<QPair<QByteArrayView, Method>> known = {
        {"GET", Method::Get},         {"POST", Method::Post},   {"PUT", Method::Put},
        {"DELETE", Method::Delete},   {"PATCH", Method::Patch}, {"HEAD", Method::Head},
        {"OPTIONS", Method::Options},
    };
    for (const auto& [text, method] : known) {
        if (text == name)
            return method;
    }
    return Method::Other;
}

} // namespace tarvo::cloud
