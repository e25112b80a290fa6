#pragma once

#include "core/laporan/laba_rugi.h"

#include <QAbstractTableModel>

// The report's "Detail Per Hari" table: one row per day and a closing "TOTAL" row. A model, so a
// year of days costs no widget per row.
class DayTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { No, Tanggal, Penjualan, Hpp, Pengeluaran, LabaBersih, ColumnCount };

    explicit DayTableModel(QObject* parent = nullptr);

    void setRows(const QList<DayRow>& rows, const LabaRugiData& totals);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(int row, int column) const;
    qint64 labaBersih(int row) const;
    bool isTotal(int row) const { return row == m_rows.size(); }

    QList<DayRow> m_rows;
    LabaRugiData m_totals;
};
