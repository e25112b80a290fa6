#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QIODevice;

// The three backup file formats. JSON is the one the program can restore; SQL and CSV are for
// use outside it.
enum class BackupFormat { Json, Sql, Csv };

namespace backup_format {

// "csv" and "sql" by name; anything else is JSON.
BackupFormat fromName(const QString& name);
// ".json", ".sql" or ".csv".
QString extension(BackupFormat format);
// "backup_tarvo_pos_" + `label` + the local date and minute of `at` (yyyyMMdd_HHmm) + extension.
QString fileName(const QDateTime& at, BackupFormat format, const QString& label = {});

// The ten tables a backup may hold and a restore replaces, in backup order.
const QStringList& restoreTables();

// A CSV field: between double quotes, inner ones doubled, when it holds a comma, a double quote
// or a line feed; unchanged otherwise.
QString _csvEscape(const QString& text);
// A real in its shortest decimal form that reads back to the same value, never with an
// exponent, a whole one keeping ".0" (0.0, 12.5).
QByteArray realText(double value);

} // namespace backup_format

// Writes one backup file table by table and row by row, so a table of any size passes through a
// small buffer. Rows give their values in the order of the columns given to beginTable.
// Throws AppError when the device refuses a write.
class BackupWriter final {
public:
    BackupWriter(QIODevice& out, BackupFormat format, const QDateTime& at);

    void beginTable(const QString& table, const QStringList& columns);
    void row(const QVariantList& values);
    void endTable();
    // Writes the closing lines and hands everything left to the device.
    void finish();

private:
    void writeJsonValue(const QVariant& value);
    void writeSqlValue(const QVariant& value);
    void writeCsvValue(const QVariant& value);
    void flushWhenFull();
    void flush();

    QIODevice& m_out;
    BackupFormat m_format;
    QByteArray m_buffer;
    QString m_table;
    QByteArray m_insertHead; // "INSERT INTO `t` (`a`, `b`) VALUES ("
    QList<QByteArray> m_jsonKeys;
    QStringList m_columns;
    qint64 m_rowsInTable = 0;
    int m_tables = 0;
};

// A table held in memory, for the builders below.
struct BackupTable {
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
};

// The whole text of a backup of tables held in memory (small data, tests); the same writer as
// the streamed backup.
QByteArray _buildJson(const QList<BackupTable>& tables, const QDateTime& at);
QByteArray _buildSql(const QList<BackupTable>& tables, const QDateTime& at);
QByteArray _buildCsv(const QList<BackupTable>& tables);
