#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Parking the cart: the draft's name ("Nama Draft", pre-filled), "Batal" and "Simpan". Enter
// does not confirm: a barcode reader ending its code with Enter must not park the cart.
class SimpanDraftDialog final : public QDialog {
    Q_OBJECT
public:
    SimpanDraftDialog(const QString& namaAwal, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* batalButton() const { return m_batal; }
    QPushButton* simpanButton() const { return m_simpan; }
    // The name to park under: the field trimmed, "Draft" when that is empty.
    QString nama() const;

    // "Draft " + hour without a leading zero + ":" + two-digit minutes ("Draft 9:05").
    static QString namaAwal(const QTime& time);

private:
    QLineEdit* m_field = nullptr;
    QPushButton* m_batal = nullptr;
    QPushButton* m_simpan = nullptr;
};
