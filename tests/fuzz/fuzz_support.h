#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// What every fuzz target shares: the input as Qt bytes, a Qt application for code that needs
// one, and a hard stop when a target finds the code broke one of its promises.
namespace fuzz {

// The input, copied (libFuzzer's buffer ends exactly at its size).
QByteArray bytes(const std::uint8_t* data, std::size_t size);
// The same bytes read as UTF-8 text.
QString text(const std::uint8_t* data, std::size_t size);

// The "data" object of a reply body as the program's client takes it (a JSON object; its
// "data" as the sync code reads it, {} when missing or not an object), or nothing when the body
// is not a JSON object (the client's ApiReplyFormatError).
std::optional<QJsonObject> replyData(const std::uint8_t* data, std::size_t size);

// Creates the one QCoreApplication on the first call (SQL drivers and time zones want it).
void ensureApplication();

// Reports the broken promise with the input's own words and aborts, which libFuzzer records as
// a crash with the input that caused it.
[[noreturn]] void fail(const char* what, const QString& detail = {});
inline void expect(bool condition, const char* what, const QString& detail = {}) {
    if (!condition)
        fail(what, detail);
}

} // namespace fuzz
