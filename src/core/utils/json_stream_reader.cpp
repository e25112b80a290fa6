/*
 * Pull parser for JSON read from a QIODevice in pieces of up to 256 KiB, which refill() swaps in
 * one at a time. Callers walk the text with beginObject()/nextKey() and
 * beginArray()/nextElement(), read leaves with readToken() or readScalar(), skip subtrees with
 * skipValue() and finish with expectEnd(). m_first keeps one flag per open object or array so that
 * commas are demanded between members. String results are views into the current piece or into
 * m_text and may not outlive the next read. Errors throw with a byte position.
 */
#include "core/utils/json_stream_reader.h"

#include <QIODevice>

#include <charconv>

namespace {
constexpr qint64 kChunkBytes = 256 * 1024;
// Nesting limit for skipValueAt(): a value more than this many levels below the one being skipped
// throws instead of recursing further.
constexpr int kMaxDepth = 256;

// Returns -1 for any other input, including the -1 that marks the end of the text.
int hexValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        // Lead bytes C0 and C1 are left out because they can only start overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its `more` continuation bytes must all lie before `end`; fewer means
        // the text stops in the middle of a character.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Example: E0 80 80 decodes to 0, below the 0x800 minimum, and is refused as overlong; C3
        // A9 decodes to 0xE9 and passes.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// Writes `code` as one to four UTF-8 bytes. readEscape() passes it only scalar values, never a
// lone surrogate.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isSpace(int c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
} // namespace

JsonStreamReader::JsonStreamReader(QIODevice& device) : m_device(device) {
    // A byte-order mark some editors put first is not part of the text.
    if (peekByte() == 0xEF && m_chunk.startsWith(QByteArrayLiteral("\xEF\xBB\xBF")))
        m_pos += 3;
}

int JsonStreamReader::refill() {
    if (m_pos < m_size)
        return static_cast<unsigned char>(m_data[m_pos]);
    // m_consumed counts the bytes of every earlier piece; the current piece's size is added only
    // when the next piece is read.
    m_consumed += m_size;
    m_chunk = m_device.read(kChunkBytes);
    m_data = m_chunk.constData();
    m_size = m_chunk.size();
    m_pos = 0;
    // Returns -1 at the end of the device's data. The old piece is gone after this, along with any
    // view into it.
    return m_size > 0 ? static_cast<unsigned char>(m_data[0]) : -1;
}

void JsonStreamReader::skipSpace() {
    for (;;) {
        while (m_pos < m_size && isSpace(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
        // This loops because a run of spaces can span pieces. It returns at a non-space byte or at
        // the end of the text.
        if (m_pos < m_size || refill() < 0)
            return;
    }
}

void JsonStreamReader::fail(const char* what) const {
    throw JsonSyntaxError(
        QStringLiteral("%1 pada posisi %2").arg(QString::fromUtf8(what)).arg(offset()));
}

void JsonStreamReader::expect(char c) {
    skipSpace();
    if (nextByte() != static_cast<unsigned char>(c))
        fail(c == ':' ? "Diharapkan ':'" : c == ',' ? "Diharapkan ','" : "Karakter tak terduga");
}

// The kind is judged by the first byte only; readToken() then checks that the whole token is well
// formed.
JsonStreamReader::Kind JsonStreamReader::peekKind() {
    skipSpace();
    switch (peekByte()) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return Kind::Number;
    case -1:
        fail("Teks berakhir sebelum waktunya");
    default:
        fail("Karakter tak terduga");
    }
}

void JsonStreamReader::begin(char open) {
    expect(open);
    m_first.push_back(true);
}

// m_first.back() stays true until the container's first member is read; after that, each member
// needs a comma before it. So "[1 2]" fails at the 2 with "Diharapkan ','". "[1,]" passes here and
// fails later, when the caller reads a value at "]".
bool JsonStreamReader::nextMember(char close) {
    if (m_first.empty())
        fail("Tidak ada objek atau daftar yang terbuka");
    skipSpace();
    if (peekByte() == static_cast<unsigned char>(close)) {
        ++m_pos;
        m_first.pop_back();
        return false;
    }
    if (!m_first.back())
        expect(',');
    m_first.back() = false;
    return true;
}

void JsonStreamReader::beginObject() {
    begin('{');
}

bool JsonStreamReader::nextKey(std::string_view& key) {
    if (!nextMember('}'))
        return false;
    skipSpace();
    if (peekByte() != '"')
        fail("Diharapkan nama kunci");
    // Kept apart from the piece read last, which the space before the colon may replace.
    m_key.assign(readString());
    key = m_key;
    expect(':');
    return true;
}

bool JsonStreamReader::nextKey(QString& key) {
    std::string_view bytes;
    if (!nextKey(bytes))
        return false;
    key = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return true;
}

void JsonStreamReader::beginArray() {
    begin('[');
}

bool JsonStreamReader::nextElement() {
    return nextMember(']');
}

// Reads one scalar token; an object or array here throws rather than being skipped.
JsonStreamReader::Scalar JsonStreamReader::readToken() {
    Scalar scalar;
    scalar.kind = peekKind();
    switch (scalar.kind) {
    case Kind::String:
        scalar.text = readString();
        return scalar;
    case Kind::Number:
        readNumber(scalar);
        return scalar;
    case Kind::True:
        readLiteral("true");
        return scalar;
    case Kind::False:
        readLiteral("false");
        return scalar;
    case Kind::Null:
        readLiteral("null");
        return scalar;
    case Kind::Object:
    case Kind::Array:
        break;
    }
    fail("Diharapkan nilai tunggal");
}

// Only null comes back as an invalid QVariant. Integers that fit in 64 bits come back as
// qlonglong, and every other number as double.
QVariant JsonStreamReader::readScalar() {
    const Scalar scalar = readToken();
    switch (scalar.kind) {
    case Kind::String:
        return QString::fromUtf8(scalar.text.data(), qsizetype(scalar.text.size()));
    case Kind::Number:
        return scalar.isReal ? QVariant(scalar.real) : QVariant(qlonglong(scalar.integer));
    case Kind::True:
        return true;
    case Kind::False:
        return false;
    default:
        return {};
    }
}

void JsonStreamReader::skipValue() {
    skipValueAt(0);
}

// Recurses one level per nested object or array; `depth` counts the levels below the value
// skipValue() started on.
void JsonStreamReader::skipValueAt(int depth) {
    if (depth > kMaxDepth)
        fail("Bersarang terlalu dalam");
    switch (peekKind()) {
    case Kind::Object: {
        beginObject();
        std::string_view key;
        while (nextKey(key))
            skipValueAt(depth + 1);
        return;
    }
    case Kind::Array:
        beginArray();
        while (nextElement())
            skipValueAt(depth + 1);
        return;
    default:
        readToken();
    }
}

void JsonStreamReader::expectEnd() {
    skipSpace();
    if (peekByte() != -1)
        fail("Teks tambahan setelah nilai JSON");
}

std::string_view JsonStreamReader::readString() {
    // The offset of the opening quote, reported if the text is not valid UTF-8.
    const qint64 start = offset();
    if (nextByte() != '"')
        fail("Diharapkan string");
    bool copied = false; // the text is in m_text rather than in the piece
    bool ascii = true;
    m_text.clear();
    std::string_view text;
    for (;;) {
        // The plain run up to the next quote, backslash or control character.
        const qsizetype from = m_pos;
        // The OR of every byte in the run. A result below 0x80 means the run was pure ASCII and
        // needs no UTF-8 check.
        unsigned char high = 0;
        while (m_pos < m_size) {
            const auto c = static_cast<unsigned char>(m_data[m_pos]);
            if (c == '"' || c == '\\' || c < 0x20)
                break;
            high |= c;
            ++m_pos;
        }
        ascii = ascii && high < 0x80;
        const std::string_view run(m_data + from, std::size_t(m_pos - from));
        // Fast path: the closing quote is in this piece and nothing has been copied yet, so the
        // view points straight into the piece. A string interrupted by an escape or by the end of
        // the piece is gathered in m_text instead, because refill() replaces the piece.
        if (m_pos < m_size && m_data[m_pos] == '"' && !copied) {
            // The whole string lies in this piece without escapes: no copy.
            ++m_pos;
            text = run;
            break;
        }
        m_text.append(run);
        copied = true;
        const int c = nextByte();
        if (c == '"') {
            text = m_text;
            break;
        }
        if (c < 0)
            fail("String tidak ditutup");
        if (c == '\\')
            readEscape();
        else if (c < 0x20)
            fail("Karakter kendali di dalam string");
        else {
            // The run stopped at the end of a piece; this byte opens the next.
            ascii = ascii && c < 0x80;
            m_text += char(c);
        }
    }
    // Bytes written by readEscape() do not clear `ascii`. They are well formed by construction, so
    // only the raw bytes decide whether the check runs.
    if (!ascii && !isUtf8(text))
        throw JsonEncodingError(
            QStringLiteral("File bukan teks UTF-8 yang valid (posisi %1)").arg(start));
    return text;
}

void JsonStreamReader::readEscape() {
    switch (nextByte()) {
    case '"':
        m_text += '"';
        return;
    case '\\':
        m_text += '\\';
        return;
    case '/':
        m_text += '/';
        return;
    case 'b':
        m_text += '\b';
        return;
    case 'f':
        m_text += '\f';
        return;
    case 'n':
        m_text += '\n';
        return;
    case 'r':
        m_text += '\r';
        return;
    case 't':
        m_text += '\t';
        return;
    case 'u':
        break;
    default:
        fail("Escape tidak valid");
    }
    auto unit = [this] {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(nextByte());
            if (digit < 0)
                fail("Escape \\u tidak valid");
            value = value * 16 + char32_t(digit);
        }
        return value;
    };
    constexpr char32_t kReplacement = 0xFFFD;
    const char32_t first = unit();
    const bool high = first >= 0xD800 && first <= 0xDBFF;
    const bool low = first >= 0xDC00 && first <= 0xDFFF;
    if (!high) {
        // A lone low surrogate is no character: it reads as the replacement character.
        appendUtf8(m_text, low ? kReplacement : first);
        return;
    }
    // A high surrogate not followed by another escape becomes U+FFFD, and the text after it is
    // read as usual.
    if (peekByte() != '\\') {
        appendUtf8(m_text, kReplacement);
        return;
    }
    ++m_pos;
    if (nextByte() != 'u')
        fail("Escape \\u tidak valid");
    const char32_t second = unit();
    if (second >= 0xDC00 && second <= 0xDFFF) {
        appendUtf8(m_text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        return;
    }
    appendUtf8(m_text, kReplacement);
    const bool secondIsSurrogate = second >= 0xD800 && second <= 0xDFFF;
    appendUtf8(m_text, secondIsSurrogate ? kReplacement : second);
}

// Collects the token's characters into m_number following JSON's number grammar, then converts
// them: to an integer when possible, otherwise to a double.
void JsonStreamReader::readNumber(Scalar& scalar) {
    m_number.clear();
    auto digits = [this] {
        int count = 0;
        for (int c = peekByte(); c >= '0' && c <= '9'; c = peekByte()) {
            m_number += char(c);
            ++m_pos;
            ++count;
        }
        return count;
    };
    auto take = [this] {
        m_number += char(peekByte());
        ++m_pos;
    };
    bool real = false;
    if (peekByte() == '-')
        take();
    // A leading zero takes no more digits: in "012" only "0" is read, and the "12" is left for the
    // caller.
    if (peekByte() == '0') {
        take();
    } else if (digits() == 0) {
        fail("Angka tidak valid");
    }
    if (peekByte() == '.') {
        real = true;
        take();
        if (digits() == 0)
            fail("Angka tidak valid");
    }
    if (peekByte() == 'e' || peekByte() == 'E') {
        real = true;
        take();
        if (peekByte() == '+' || peekByte() == '-')
            take();
        if (digits() == 0)
            fail("Angka tidak valid");
    }
    const char* begin = m_number.data();
    const char* end = begin + m_number.size();
    // A token without '.' or an exponent stays an integer if std::from_chars consumes all of it.
    // "9223372036854775808" overflows qint64, so it is read as a double instead.
    if (!real) {
        qint64 whole = 0;
        const auto [ptr, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && ptr == end) {
            scalar.integer = whole;
            return;
        }
    }
    scalar.isReal = true;
    double value = 0;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (ptr != end && error != std::errc::result_out_of_range)
        fail("Angka tidak valid");
    if (error == std::errc::result_out_of_range) // infinity or zero, as other readers give it
        value = QByteArray::fromRawData(begin, qsizetype(end - begin)).toDouble();
    scalar.real = value;
}

// Matches the word byte by byte. A prefix like "tru" fails, and bytes after the word, as in
// "trueX", are left for the next read.
void JsonStreamReader::readLiteral(const char* word) {
    for (const char* c = word; *c; ++c) {
        if (nextByte() != static_cast<unsigned char>(*c))
            fail("Kata tidak dikenal");
    }
}
