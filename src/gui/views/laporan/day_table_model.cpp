/*
 * Feeds a Qt table view with one row per DayRow plus a closing totals row taken from LabaRugiData.
 * setRows swaps both under a model reset. rowCount adds one for the total row. data and headerData
 * answer per role, and data sends display text through text() and the profit colour through
 * labaBersih(). Both of those branch on isTotal(), which is true only for the index equal to
 * m_rows.size().
 */
#include "gui/views/laporan/day_table_model.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"

#include <QBrush>
#include <QFont>

DayTableModel::DayTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DayTableModel::setRows(const QList<DayRow>& rows, const LabaRugiData& totals) {
    // The reset brackets the swap so attached views drop every index and re-query rowCount once
    // the new rows and totals are both in place.
    beginResetModel();
    m_rows = rows;
    m_totals = totals;
    endResetModel();
}

int DayTableModel::rowCount(const QModelIndex& parent) const {
    // Example: three days give four rows, with 0..2 the days and 3 the TOTAL row. With no days the
    // count is 0, so a lone TOTAL row never appears. A valid parent gets 0 because the table is
    // flat.
    return parent.isValid() || m_rows.isEmpty() ? 0 : int(m_rows.size()) + 1;
}

int DayTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

qint64 DayTableModel::labaBersih(int row) const {
    // The total row reads the aggregate from m_totals rather than summing the day rows.
    return isTotal(row) ? m_totals.labaBersih() : m_rows[row].labaBersih();
}

QString DayTableModel::text(int row, int column) const {
    // On the total row the No column falls to the default branch and stays blank, and "TOTAL" sits
    // under Tanggal.
    if (isTotal(row)) {
        switch (column) {
        case Tanggal:
            return QStringLiteral("TOTAL");
        case Penjualan:
            return formatRupiah(m_totals.totalPenjualan);
        case Hpp:
            return formatRupiah(m_totals.totalHpp);
        case Pengeluaran:
            return formatRupiah(m_totals.totalPengeluaran);
        case LabaBersih:
            return formatRupiah(m_totals.labaBersih());
        default:
            return {};
        }
    }
    const DayRow& day = m_rows[row];
    switch (column) {
    case No:
        // Day rows are numbered from 1, so row 0 shows "1".
        return QString::number(row + 1);
    case Tanggal:
        return fmtDateLabel(day.tanggal);
    case Penjualan:
        return formatRupiah(day.penjualan);
    case Hpp:
        return formatRupiah(day.hpp);
    case Pengeluaran:
        return formatRupiah(day.pengeluaran);
    case LabaBersih:
        return formatRupiah(day.labaBersih());
    default:
        return {};
    }
}

QVariant DayTableModel::data(const QModelIndex& index, int role) const {
    // Any row at or past rowCount() gets an empty QVariant, so m_rows is never indexed out of
    // range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column);
    case Qt::TextAlignmentRole:
        // Relies on the enum order: Penjualan and every column after it hold money and align
        // right, while No and Tanggal align left.
        return int(Qt::AlignVCenter | (column >= Penjualan ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (isTotal(row) || column == LabaBersih)
            return Theme::font(13, QFont::Bold);
        return Theme::font(13, QFont::Normal);
    case Qt::ForegroundRole:
        // Only the Laba Bersih cell is coloured by sign: below zero is red, and zero or above is
        // green.
        if (column == LabaBersih)
            return QBrush(labaBersih(row) < 0 ? Theme::statusRed() : Theme::statusGreen());
        return QBrush(Theme::onSurface());
    case Qt::BackgroundRole:
        if (isTotal(row))
            return QBrush(Theme::seedTint());
        // Zebra striping: row 0 uses the surface colour, row 1 the alternate one, and so on.
        return QBrush(row % 2 ? Theme::surfaceAlternate() : Theme::surface());
    default:
        return {};
    }
}

QVariant DayTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        // Indexed by the Column enum, so these titles must stay in the enum's order.
        static const char* const kTitles[] = {"No",  "Tanggal",     "Penjualan",
                                              "HPP", "Pengeluaran", "Laba Bersih"};
        // A section outside 0..ColumnCount-1 gets no title.
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section])
                                                     : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (section >= Penjualan ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}
