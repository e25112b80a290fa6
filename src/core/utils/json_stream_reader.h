#pragma once

#include "core/exceptions/app_exceptions.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// The text is not JSON (or ends too early). The message names the byte offset.
class JsonSyntaxError final : public AppError {
public:
    using AppError::AppError;
};

// A JSON string holds bytes that are not UTF-8.
class JsonEncodingError final : public AppError {
public:
    using AppError::AppError;
};

// Reads a JSON text from a device a piece at a time, so a file of hundreds of megabytes passes
// through a small buffer: the caller walks objects and arrays member by member and takes the
// scalars. Whole numbers stay integers and numbers with a fraction or an exponent stay reals
// (0.0 is a real), unlike QJsonDocument. Every step checks the grammar and throws
// JsonSyntaxError or JsonEncodingError.
//
// Keys and strings can be had as UTF-8 bytes (checked) without building a QString, for readers
// that pass them straight on, such as a restore binding them to SQLite.
class JsonStreamReader final {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null };

    // A scalar as read. `text` (a string's UTF-8 bytes with its escapes resolved) is valid until
    // the next call on the reader.
    struct Scalar {
        Kind kind = Kind::Null;
        bool isReal = false; // a number with a fraction or an exponent, or too large for 64 bits
        qint64 integer = 0;
        double real = 0;
        std::string_view text;
    };

    explicit JsonStreamReader(QIODevice& device);

    // The kind of the value that starts next.
    Kind peekKind();
    void beginObject();
    // Steps to the next member of the object begun last: true with its key, false once the
    // object has ended.
    bool nextKey(QString& key);
    // The same with the key's UTF-8 bytes, valid until the next key is read.
    bool nextKey(std::string_view& key);
    void beginArray();
    // Whether the array begun last has another element (false once it has ended).
    bool nextElement();
    // A string (QString), a number (qlonglong or double), true or false (bool) or null (an
    // invalid QVariant). Throws JsonSyntaxError on an object or an array.
    QVariant readScalar();
    // The same without conversion.
    Scalar readToken();
    // Reads past the next value of any kind, checking it.
    void skipValue();
    // Checks that nothing but white space follows.
    void expectEnd();
    // Bytes read so far.
    qint64 offset() const { return m_consumed + m_pos; }

private:
    int peekByte() { return m_pos < m_size ? static_cast<unsigned char>(m_data[m_pos]) : refill(); }
    int refill();
    int nextByte() {
        const int c = peekByte();
        if (c >= 0)
            ++m_pos;
        return c;
    }
    void skipSpace();
    void expect(char c);
    void begin(char open);
    // Past the separator to the next member of the innermost object or array; false (and the
    // container closed) at `close`.
    bool nextMember(char close);
    [[noreturn]] void fail(const char* what) const;
    std::string_view readString();
    void readEscape();
    void readNumber(Scalar& scalar);
    void readLiteral(const char* word);
    void skipValueAt(int depth);

    QIODevice& m_device;
    QByteArray m_chunk;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    std::vector<bool> m_first; // per open object or array: no member read yet
    std::string m_text;        // a string that spans pieces or holds escapes
    std::string m_key;
    std::string m_number;
};
