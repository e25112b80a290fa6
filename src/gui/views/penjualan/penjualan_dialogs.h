#pragma once

#include "core/penjualan/return_selection.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The detail of a stored sale: its lines in a table and the footer with the discounts, tax,
// total, received and change. "Cetak" closes the dialog and asks for a reprint.
class PenjualanDetailDialog final : public QDialog {
    Q_OBJECT
public:
    PenjualanDetailDialog(const QVariantMap& penjualan, const QList<QVariantMap>& lines,
                          QWidget* parent);
    QPushButton* cetakButton() const { return m_cetak; }

signals:
    void cetakRequested();

private:
    QPushButton* m_cetak = nullptr;
};

// The return of a sale: a quantity per line from 0 up to what was sold, the reason and the
// refund that follows every change. "Proses Return" closes the dialog and reports the reason
// (trimmed) and the return lines; with nothing chosen the lines are empty.
class ReturnDialog final : public QDialog {
    Q_OBJECT
public:
    ReturnDialog(qint64 idPenjualan, QList<QVariantMap> lines, QWidget* parent);

    const ReturnSelection& selection() const { return m_selection; }
    QLineEdit* alasanEdit() const { return m_alasan; }
    QLabel* totalLabel() const { return m_total; }

signals:
    void prosesRequested(const QString& alasan, const QList<QVariantMap>& lines);

private:
    void refresh();

    ReturnSelection m_selection;
    QList<QWidget*> m_tiles;
    QLineEdit* m_alasan = nullptr;
    QLabel* m_total = nullptr;
};

// The lines of one recorded return.
class ReturnDetailDialog final : public QDialog {
    Q_OBJECT
public:
    ReturnDetailDialog(qint64 idReturn, const QList<QVariantMap>& lines, QWidget* parent);
};
