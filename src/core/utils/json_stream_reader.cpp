#include "core/utils/json_stream_reader.h"

#include <QIODevice>

#include <charconv>

namespace {
constexpr qint64 kChunkBytes = 256 * 1024;
constexpr int kMaxDepth = 256;

int hexValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

JsonStreamReader::JsonStreamReader(QIODevice& device)
    : m_device(device), m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) {
    // A byte-order mark some editors put first is not part of the text.
    if (peekByte() == 0xEF && m_chunk.startsWith(QByteArrayLiteral("\xEF\xBB\xBF")))
        m_pos += 3;
}

int JsonStreamReader::peekByte() {
    if (m_pos >= m_chunk.size()) {
        m_consumed += m_chunk.size();
        m_chunk = m_device.read(kChunkBytes);
        m_pos = 0;
        if (m_chunk.isEmpty())
            return -1;
    }
    return static_cast<unsigned char>(m_chunk.at(m_pos));
}

int JsonStreamReader::nextByte() {
    const int c = peekByte();
    if (c >= 0)
        ++m_pos;
    return c;
}

void JsonStreamReader::skipSpace() {
    for (;;) {
        const int c = peekByte();
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return;
        ++m_pos;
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

bool JsonStreamReader::nextKey(QString& key) {
    if (!nextMember('}'))
        return false;
    skipSpace();
    if (peekByte() != '"')
        fail("Diharapkan nama kunci");
    key = readString();
    expect(':');
    return true;
}

void JsonStreamReader::beginArray() {
    begin('[');
}

bool JsonStreamReader::nextElement() {
    return nextMember(']');
}

QVariant JsonStreamReader::readScalar() {
    switch (peekKind()) {
    case Kind::String:
        return readString();
    case Kind::Number:
        return readNumber();
    case Kind::True:
        readLiteral("true");
        return true;
    case Kind::False:
        readLiteral("false");
        return false;
    case Kind::Null:
        readLiteral("null");
        return {};
    case Kind::Object:
    case Kind::Array:
        break;
    }
    fail("Diharapkan nilai tunggal");
}

void JsonStreamReader::skipValue() {
    skipValueAt(0);
}

void JsonStreamReader::skipValueAt(int depth) {
    if (depth > kMaxDepth)
        fail("Bersarang terlalu dalam");
    switch (peekKind()) {
    case Kind::Object: {
        beginObject();
        QString key;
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
        readScalar();
    }
}

void JsonStreamReader::expectEnd() {
    skipSpace();
    if (peekByte() != -1)
        fail("Teks tambahan setelah nilai JSON");
}

QString JsonStreamReader::readString() {
    const qint64 start = offset();
    if (nextByte() != '"')
        fail("Diharapkan string");
    m_raw.resize(0);
    for (;;) {
        // Copy the plain run up to the next quote or backslash in one go.
        const qsizetype start = m_pos;
        while (m_pos < m_chunk.size()) {
            const char c = m_chunk.at(m_pos);
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
                break;
            ++m_pos;
        }
        m_raw.append(m_chunk.constData() + start, m_pos - start);
        const int c = nextByte();
        if (c == '"')
            break;
        if (c < 0)
            fail("String tidak ditutup");
        if (c < 0x20)
            fail("Karakter kendali di dalam string");
        if (c != '\\') {
            // The run above stopped at the end of a piece; this byte opens the next one.
            m_raw += char(c);
            continue;
        }
        switch (nextByte()) {
        case '"':
            m_raw += '"';
            break;
        case '\\':
            m_raw += '\\';
            break;
        case '/':
            m_raw += '/';
            break;
        case 'b':
            m_raw += '\b';
            break;
        case 'f':
            m_raw += '\f';
            break;
        case 'n':
            m_raw += '\n';
            break;
        case 'r':
            m_raw += '\r';
            break;
        case 't':
            m_raw += '\t';
            break;
        case 'u': {
            auto unit = [this] {
                int value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(nextByte());
                    if (digit < 0)
                        fail("Escape \\u tidak valid");
                    value = value * 16 + digit;
                }
                return char16_t(value);
            };
            QString text{QChar(unit())};
            if (QChar::isHighSurrogate(text.at(0).unicode()) && peekByte() == '\\') {
                ++m_pos;
                if (nextByte() != 'u')
                    fail("Escape \\u tidak valid");
                text += QChar(unit());
            }
            m_raw += text.toUtf8();
            break;
        }
        default:
            fail("Escape tidak valid");
        }
    }
    QString text = m_decoder.decode(m_raw);
    if (m_decoder.hasError())
        throw JsonEncodingError(
            QStringLiteral("File bukan teks UTF-8 yang valid (posisi %1)").arg(start));
    return text;
}

QVariant JsonStreamReader::readNumber() {
    m_raw.resize(0);
    auto digits = [this] {
        int count = 0;
        for (int c = peekByte(); c >= '0' && c <= '9'; c = peekByte()) {
            m_raw += char(nextByte());
            ++count;
        }
        return count;
    };
    bool real = false;
    if (peekByte() == '-')
        m_raw += char(nextByte());
    if (peekByte() == '0') {
        m_raw += char(nextByte());
    } else if (digits() == 0) {
        fail("Angka tidak valid");
    }
    if (peekByte() == '.') {
        real = true;
        m_raw += char(nextByte());
        if (digits() == 0)
            fail("Angka tidak valid");
    }
    if (peekByte() == 'e' || peekByte() == 'E') {
        real = true;
        m_raw += char(nextByte());
        if (peekByte() == '+' || peekByte() == '-')
            m_raw += char(nextByte());
        if (digits() == 0)
            fail("Angka tidak valid");
    }
    const char* begin = m_raw.constData();
    const char* end = begin + m_raw.size();
    if (!real) {
        qlonglong whole = 0;
        const auto [ptr, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && ptr == end)
            return whole;
    }
    double value = 0;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (ptr != end && error != std::errc::result_out_of_range)
        fail("Angka tidak valid");
    if (error == std::errc::result_out_of_range)
        value = m_raw.toDouble(); // infinity or zero, as other readers give it
    return value;
}

void JsonStreamReader::readLiteral(const char* word) {
    for (const char* c = word; *c; ++c) {
        if (nextByte() != static_cast<unsigned char>(*c))
            fail("Kata tidak dikenal");
    }
}
