/*
 * Reads a sync reply once with a streaming reader, keeping the body and recording byte ranges in
 * it instead of decoded values. Top-level members other than "data" are noted as ranges and
 * decoded only after the whole body passed the check. Every member name of "data" goes into
 * m_data, and for array members the range of each element goes into m_rows. forEachRow later hands
 * out rows one at a time through decode, which reads each slice straight from m_body.
 */
#include "core/sync/reply_rows.h"

#include "core/exceptions/app_exceptions.h"
#include "core/utils/json_stream_reader.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

std::optional<ReplyRows> ReplyRows::parse(QByteArray body) {
    ReplyRows reply;
    // The body is moved in before the buffer is opened on it, so every offset the reader reports
    // is a position in m_body and stays valid in the returned reply.
    reply.m_body = std::move(body);
    QBuffer device(&reply.m_body);
    device.open(QIODevice::ReadOnly);
    JsonStreamReader reader(device);
    // Where the value that starts next stands, read past it (checked on the way).
    const auto skip = [&reader]() -> Range {
        reader.peekKind();
        const qsizetype begin = qsizetype(reader.offset());
        reader.skipValue();
        return {begin, qsizetype(reader.offset())};
    };
    // Head ranges wait here and are decoded only after expectEnd, so nothing is decoded from a
    // body that later fails the syntax check.
    QHash<QString, Range> head;
    try {
        // A body whose top value is not an object, such as a bare array, gives nullopt at once.
        if (reader.peekKind() != JsonStreamReader::Kind::Object)
            return std::nullopt;
        reader.beginObject();
        QString key;
        while (reader.nextKey(key)) {
            if (key != QLatin1String("data")) {
                head.insert(key, skip());
                continue;
            }
            // A later "data" replaces an earlier one, as in Qt's reader.
            reply.m_data.clear();
            reply.m_rows.clear();
            // A "data" that is not an object, such as null, is stepped over and leaves no data
            // members, because both sets were just cleared.
            if (reader.peekKind() != JsonStreamReader::Kind::Object) {
                skip();
                continue;
            }
            reader.beginObject();
            QString kind;
            while (reader.nextKey(kind)) {
                // A member that is not an array still counts for hasData, but any rows recorded
                // under that name by an earlier duplicate are dropped. Example: {"penjualan":
                // null} makes hasData true, and forEachRow then calls nothing.
                if (reader.peekKind() != JsonStreamReader::Kind::Array) {
                    reply.m_rows.remove(kind);
                    reply.m_data.insert(kind);
                    skip();
                    continue;
                }
                QList<Range> rows;
                reader.beginArray();
                while (reader.nextElement())
                    rows.append(skip());
                reply.m_data.insert(kind);
                // A later array under a name already seen replaces the earlier list of ranges.
                reply.m_rows.insert(kind, std::move(rows));
            }
        }
        // Anything left after the top-level object also fails the parse and gives nullopt.
        reader.expectEnd();
    } catch (const AppError&) {
        // JsonSyntaxError and JsonEncodingError: not JSON as Qt reads it.
        return std::nullopt;
    }
    for (auto it = head.cbegin(); it != head.cend(); ++it)
        reply.m_head.insert(it.key(), reply.decode(it.value()));
    return reply;
}

QJsonValue ReplyRows::decode(Range range) const {
    // fromRawData points at the slice without copying it; the slice lives as long as m_body.
    const QByteArray text =
        QByteArray::fromRawData(m_body.constData() + range.begin, range.end - range.begin);
    // Objects and arrays are read in place; a bare value is read as the one element of a list.
    const bool container = text.startsWith('{') || text.startsWith('[');
    // The document reader takes only an object or an array at the top, so a bare value such as 5
    // or "x" is read as [5] or ["x"].
    const QJsonDocument document =
        QJsonDocument::fromJson(container ? text : QByteArray('[' + text + ']'));
    if (document.isObject())
        return document.object();
    // A slice that does not parse yields a document that is neither an object nor an array, and
    // that ends in AppError.
    if (!document.isArray())
        throw AppError(QStringLiteral("Balasan server tidak valid"));
    return container ? QJsonValue(document.array()) : document.array().at(0);
}

void ReplyRows::forEachRow(const QString& name,
                           const std::function<void(const QJsonValue&)>& row) const {
    const auto rows = m_rows.constFind(name);
    if (rows == m_rows.cend())
        return;
    // Each row is decoded just before `row` sees it, so only one decoded row is held at a time. A
    // decode that throws ends the walk, and the rows after it are not visited.
    for (const Range& range : *rows)
        row(decode(range));
}
