#pragma once

#include "gui/widgets/form_dialog.h"

class FormField;
class QLineEdit;
class QPlainTextEdit;

// The form of a member or a supplier: the required name, then telephone and a two-line address.
// The confirm button checks the name ("Wajib diisi" when blank) and, when it is given, closes the
// dialog and reports the three texts trimmed (an empty optional field gives an empty text).
class ContactFormDialog final : public FormDialog {
    Q_OBJECT
public:
    ContactFormDialog(GlyphIcon::Glyph glyph, const QString& title, const QString& namaLabel,
                      const QString& confirmText, QWidget* parent);

    void setValues(const QString& nama, const QString& telepon, const QString& alamat);

    QLineEdit* namaEdit() const { return m_nama; }
    QLineEdit* teleponEdit() const { return m_telepon; }
    QPlainTextEdit* alamatEdit() const { return m_alamat; }

signals:
    void submitted(const QString& nama, const QString& telepon, const QString& alamat);

private:
    void submit();

    FormField* m_namaField = nullptr;
    QLineEdit* m_nama = nullptr;
    QLineEdit* m_telepon = nullptr;
    QPlainTextEdit* m_alamat = nullptr;
};
