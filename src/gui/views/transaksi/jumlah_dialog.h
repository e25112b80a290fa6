#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The quantity of one cart line, typed: title "Qty: " + the product's name, a numeric field
// holding the current quantity (all of it selected), "Batal" and "OK". "OK" and Enter in the
// field accept.
class JumlahDialog final : public QDialog {
    Q_OBJECT
public:
    JumlahDialog(const QString& namaProduk, qint64 jumlah, QWidget* parent);

    QString title() const;
    QLineEdit* field() const { return m_field; }
    QPushButton* batalButton() const { return m_batal; }
    QPushButton* okButton() const { return m_ok; }
    // The typed number; 0 when the field holds no number.
    qint64 jumlah() const;

private:
    QString m_title;
    QLineEdit* m_field = nullptr;
    QPushButton* m_batal = nullptr;
    QPushButton* m_ok = nullptr;
};
