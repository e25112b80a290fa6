#pragma once

#include "core/kasir/nota_transaksi.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Shown once a sale is stored: a large green check, "Transaksi Berhasil!", the sale number, the
// change in a green box (0 when negative), "Tutup" and "Cetak Nota". "Cetak Nota" closes the
// dialog and then asks for the receipt. Clicking outside does not close it.
class TransaksiBerhasilDialog final : public QDialog {
    Q_OBJECT
public:
    TransaksiBerhasilDialog(const NotaTransaksi& nota, QWidget* parent);

    const NotaTransaksi& nota() const { return m_nota; }
    QLabel* nomorLabel() const { return m_nomor; }
    QLabel* kembalianLabel() const { return m_kembalian; }
    QPushButton* tutupButton() const { return m_tutup; }
    QPushButton* cetakNotaButton() const { return m_cetak; }

signals:
    void cetakNotaRequested(const NotaTransaksi& nota);

private:
    NotaTransaksi m_nota;
    QLabel* m_nomor = nullptr;
    QLabel* m_kembalian = nullptr;
    QPushButton* m_tutup = nullptr;
    QPushButton* m_cetak = nullptr;
};
