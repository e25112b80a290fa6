#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// A large sync reply, {"status": ..., "message": ..., "data": {"<name>": [rows...], ...}}, read
// without building its whole document. Qt's document of a 25 MB catalogue takes about four times
// the text; here the text is checked once and each row is decoded only when it is used, so a pull
// holds the text and one row at a time.
class ReplyRows final {
public:
    // Checks the syntax of the whole body (JsonStreamReader); nullopt when it is not one JSON
    // object.
    static std::optional<ReplyRows> parse(QByteArray body);

    // The top-level members other than "data", decoded.
    const QJsonObject& head() const { return m_head; }
    // Whether "data" is an object with the member `name`.
    bool hasData(const QString& name) const { return m_data.contains(name); }
    // Calls `row` with each element of the array data[name], in order; none when there is no such
    // member or it is not an array.
    void forEachRow(const QString& name, const std::function<void(const QJsonValue&)>& row) const;

private:
    struct Range {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    QJsonValue decode(Range range) const;

    QByteArray m_body;
    QJsonObject m_head;
    // The names of the members of "data"; for those that are arrays, where the elements stand.
    QSet<QString> m_data;
    QHash<QString, QList<Range>> m_rows;
};
