#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of a form dialog: an icon and title, the fields, then "Batal" and the confirm button
// ("Tambah" or "Simpan"). The confirm button only asks (confirmRequested); the owner validates
// and closes the dialog once its write has started. Enter never confirms, so a barcode reader
// that ends its code with Enter cannot send a half-filled form.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(GlyphIcon::Glyph glyph, const QString& title, const QString& confirmText,
               QWidget* parent);

    QString title() const;
    // Where the fields go.
    QVBoxLayout* body() const { return m_body; }
    QPushButton* batalButton() const { return m_batal; }
    QPushButton* confirmButton() const { return m_confirm; }

signals:
    void confirmRequested();

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPushButton* m_batal = nullptr;
    QPushButton* m_confirm = nullptr;
};
