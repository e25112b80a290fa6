/*
 * Holds the backup formats' naming rules and the BackupWriter that turns tables into JSON, SQL or
 * CSV text. A writer takes calls in a fixed order: beginTable, any number of rows, endTable for
 * each table, then finish. Text gathers in a buffer that goes to the device whenever it passes 256
 * KiB and again at finish. The per-table state (column keys, INSERT head, row count) is set up in
 * beginTable and used by row and endTable. The in-memory builders at the end run the same writer
 * over a QBuffer.
 */
#include "core/backup/backup_format.h"

#include "core/exceptions/app_exceptions.h"
#include "core/models/map_reader.h"
#include "core/platform/clock.h"

#include <QBuffer>
#include <QIODevice>

#include <charconv>
#include <cmath>

namespace backup_format {

// The match is case-sensitive: "CSV" or an empty name gives JSON.
BackupFormat fromName(const QString& name) {
    if (name == QLatin1String("csv"))
        return BackupFormat::Csv;
    if (name == QLatin1String("sql"))
        return BackupFormat::Sql;
    return BackupFormat::Json;
}

// Json breaks out of the switch to the final return, which also covers any value the switch does
// not list.
QString extension(BackupFormat format) {
    switch (format) {
    case BackupFormat::Sql:
        return QStringLiteral(".sql");
    case BackupFormat::Csv:
        return QStringLiteral(".csv");
    case BackupFormat::Json:
        break;
    }
    return QStringLiteral(".json");
}

// For 2024-03-05 14:07 in JSON with an empty label, this gives
// "backup_tarvo_pos_20240305_1407.json"; the label goes in directly before the date.
QString fileName(const QDateTime& at, BackupFormat format, const QString& label) {
    return QStringLiteral("backup_tarvo_pos_") + label +
           at.toString(QStringLiteral("yyyyMMdd_HHmm")) + extension(format);
}

const QStringList& restoreTables() {
    static const QStringList tables = {
        QStringLiteral("kategori"),    QStringLiteral("produk"),
        QStringLiteral("member"),      QStringLiteral("supplier"),
        QStringLiteral("penjualan"),   QStringLiteral("penjualan_detail"),
        QStringLiteral("pembelian"),   QStringLiteral("pembelian_detail"),
        QStringLiteral("pengeluaran"), QStringLiteral("setting")};
    return tables;
}

// Only a comma, a double quote or a line feed causes quoting; a lone carriage return is left bare.
// For example, a"b becomes "a""b".
QString _csvEscape(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray realText(double value) {
    if (!std::isfinite(value)) {
        // SQLite and JSON readers both take an out-of-range literal as infinity; NaN is never
        // stored (SQLite keeps it as NULL).
        return value > 0 ? QByteArrayLiteral("1e999") : QByteArrayLiteral("-1e999");
    }
    // With no precision given, to_chars in fixed form writes the shortest digits that read back to
    // the same value. 400 characters hold the largest finite double, whose fixed form has 309
    // integer digits plus a sign. For example, 3.0 gives "3", which becomes "3.0" below, and 1e-7
    // gives "0.0000001".
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    QByteArray text(digits, int(result.ptr - digits));
    if (!text.contains('.'))
        text += ".0";
    return text;
}

} // namespace backup_format

namespace {

// The buffer is flushed once it reaches this size. The constructor reserves 64 KiB more, so a row
// that pushes it past the limit usually fits without growing the buffer.
constexpr qsizetype kFlushBytes = 256 * 1024;

// A bool counts as an integer here, so it is written as 1 or 0 through toLongLong.
bool isInteger(const QVariant& value) {
    return MapReader::isInteger(value) || value.typeId() == QMetaType::Bool;
}

// Byte arrays are read as UTF-8 text, not written as raw bytes.
QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Quotes an SQL identifier with backticks and doubles any backtick inside it: a`b becomes `a``b`.
QByteArray quoted(const QString& name) {
    return '`' + name.toUtf8().replace('`', "``") + '`';
}

} // namespace

// The header goes only into the buffer, and nothing reaches the device before the first flush. A
// CSV file has no header.
BackupWriter::BackupWriter(QIODevice& out, BackupFormat format, const QDateTime& at)
    : m_out(out), m_format(format) {
    m_buffer.reserve(kFlushBytes + 64 * 1024);
    const QByteArray iso = Clock::toIso(at).toUtf8();
    switch (m_format) {
    case BackupFormat::Json:
        m_buffer += "{\n  \"backup_at\": \"" + iso +
                    "\",\n  \"app_version\": \"1.0.0\",\n  \"auto_backup\": true,\n  \"data\": {";
        break;
    case BackupFormat::Sql:
        m_buffer += "-- Tarvo POS Auto Backup\n-- Generated: " + iso + "\n\n";
        break;
    case BackupFormat::Csv:
        break;
    }
}

void BackupWriter::beginTable(const QString& table, const QStringList& columns) {
    m_table = table;
    m_columns = columns;
    m_rowsInTable = 0;
    switch (m_format) {
    case BackupFormat::Json:
        // m_tables counts the tables begun so far, so a comma is written before every table except
        // the first.
        m_buffer += m_tables == 0 ? "\n    " : ",\n    ";
        appendJsonString(m_buffer, table);
        m_buffer += ": [";
        m_jsonKeys.clear();
        for (const QString& column : columns) {
            // The indented, escaped key for each column is built once per table, so each row only
            // appends ready-made bytes before its values.
            QByteArray key = "        ";
            appendJsonString(key, column);
            key += ": ";
            m_jsonKeys.append(key);
        }
        break;
    case BackupFormat::Sql: {
        // Each table in the SQL file starts by deleting its rows, so running the file replaces the
        // table's contents instead of adding to them.
        m_buffer += "-- Table: " + table.toUtf8() + "\nDELETE FROM " + quoted(table) + ";\n";
        QByteArrayList names;
        for (const QString& column : columns)
            names.append(quoted(column));
        m_insertHead = "INSERT INTO " + quoted(table) + " (" + names.join(", ") + ") VALUES (";
        break;
    }
    case BackupFormat::Csv:
        break;
    }
    ++m_tables;
}

void BackupWriter::row(const QVariantList& values) {
    switch (m_format) {
    case BackupFormat::Json:
        // m_rowsInTable decides whether a comma goes before this row's object.
        m_buffer += m_rowsInTable == 0 ? "\n      {" : ",\n      {";
        for (qsizetype i = 0; i < values.size(); ++i) {
            m_buffer += i == 0 ? "\n" : ",\n";
            // The value at position i takes the key of column i, so a row needs at least as many
            // columns as beginTable was given.
            m_buffer += m_jsonKeys.at(i);
            writeJsonValue(values.at(i));
        }
        // A row with no values is written as "{}".
        m_buffer += values.isEmpty() ? "}" : "\n      }";
        break;
    case BackupFormat::Sql:
        m_buffer += m_insertHead;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer += ", ";
            writeSqlValue(values.at(i));
        }
        m_buffer += ");\n";
        break;
    case BackupFormat::Csv:
        // The header is written only when a row arrives, so a CSV table with no rows leaves
        // nothing in the file.
        if (m_rowsInTable == 0) {
            // A table appears only with its first row: empty tables are left out.
            m_buffer += "### TABLE: " + m_table.toUtf8() + " ###\n";
            QStringList header;
            for (const QString& column : m_columns)
                header << backup_format::_csvEscape(column);
            m_buffer += header.join(QLatin1Char(',')).toUtf8() + '\n';
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer += ',';
            writeCsvValue(values.at(i));
        }
        m_buffer += '\n';
        break;
    }
    ++m_rowsInTable;
    flushWhenFull();
}

void BackupWriter::endTable() {
    switch (m_format) {
    case BackupFormat::Json:
        // A JSON table with no rows closes as "[]" on its own line.
        m_buffer += m_rowsInTable == 0 ? "]" : "\n    ]";
        break;
    case BackupFormat::Sql:
        m_buffer += '\n';
        break;
    case BackupFormat::Csv:
        if (m_rowsInTable > 0)
            m_buffer += '\n';
        break;
    }
    flushWhenFull();
}

void BackupWriter::finish() {
    if (m_format == BackupFormat::Json)
        m_buffer += m_tables == 0 ? "}\n}\n" : "\n  }\n}\n";
    flush();
}

void BackupWriter::writeJsonValue(const QVariant& value) {
    if (value.isNull())
        m_buffer += "null";
    else if (isInteger(value))
        m_buffer += QByteArray::number(value.toLongLong());
    else if (value.typeId() == QMetaType::Double)
        m_buffer += backup_format::realText(value.toDouble());
    else
        appendJsonString(m_buffer, textOf(value));
}

void BackupWriter::writeSqlValue(const QVariant& value) {
    if (value.isNull()) {
        m_buffer += "NULL";
    } else if (isInteger(value)) {
        m_buffer += QByteArray::number(value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        m_buffer += backup_format::realText(value.toDouble());
    } else {
        m_buffer += '\'';
        m_buffer += textOf(value).toUtf8().replace('\'', "''");
        m_buffer += '\'';
    }
}

void BackupWriter::writeCsvValue(const QVariant& value) {
    // A null value in CSV is an empty field, so it looks the same as an empty string.
    if (value.isNull())
        return;
    if (isInteger(value))
        m_buffer += QByteArray::number(value.toLongLong());
    else if (value.typeId() == QMetaType::Double)
        m_buffer += backup_format::realText(value.toDouble());
    else
        m_buffer += backup_format::_csvEscape(textOf(value)).toUtf8();
}

void BackupWriter::flushWhenFull() {
    if (m_buffer.size() >= kFlushBytes)
        flush();
}

void BackupWriter::flush() {
    if (m_buffer.isEmpty())
        return;
    // A short write throws, and whatever was written before it stays on the device.
    if (m_out.write(m_buffer) != m_buffer.size())
        throw AppError(QStringLiteral("File backup tidak dapat ditulis: ") + m_out.errorString());
    m_buffer.resize(0); // keeps the capacity for the next piece
}

namespace {

// Builds the whole backup in memory by writing through a QBuffer into the returned byte array.
QByteArray build(const QList<BackupTable>& tables, BackupFormat format, const QDateTime& at) {
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    BackupWriter writer(buffer, format, at);
    for (const BackupTable& table : tables) {
        writer.beginTable(table.name, table.columns);
        for (const QVariantList& row : table.rows)
            writer.row(row);
        writer.endTable();
    }
    writer.finish();
    return text;
}

} // namespace

QByteArray _buildJson(const QList<BackupTable>& tables, const QDateTime& at) {
    return build(tables, BackupFormat::Json, at);
}

QByteArray _buildSql(const QList<BackupTable>& tables, const QDateTime& at) {
    return build(tables, BackupFormat::Sql, at);
}

// CSV output has no time stamp, so a null QDateTime is passed.
QByteArray _buildCsv(const QList<BackupTable>& tables) {
    return build(tables, BackupFormat::Csv, QDateTime());
}
