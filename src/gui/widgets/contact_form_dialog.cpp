/*
 * Builds the name, telephone and address fields into FormDialog's body and answers its confirm
 * request. submit checks the trimmed name, then accepts the dialog and emits all three trimmed
 * texts. setValues fills the fields when an existing contact is edited.
 */
#include "gui/widgets/contact_form_dialog.h"

#include "gui/widgets/form_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

ContactFormDialog::ContactFormDialog(GlyphIcon::Glyph glyph, const QString& title,
                                     const QString& namaLabel, const QString& confirmText,
                                     QWidget* parent)
    : FormDialog(glyph, title, confirmText, parent) {
    setMinimumWidth(440);

    m_nama = new QLineEdit();
    m_nama->setObjectName(QStringLiteral("namaField"));
    // The name's FormField is kept because it is the only field that shows an error.
    m_namaField = new FormField(namaLabel, m_nama, this);
    body()->addWidget(m_namaField);

    m_telepon = new QLineEdit();
    m_telepon->setObjectName(QStringLiteral("teleponField"));
    // Asks on-screen keyboards for a dialling layout.
    m_telepon->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    body()->addWidget(new FormField(QStringLiteral("Telepon"), m_telepon, this));

    m_alamat = new QPlainTextEdit();
    m_alamat->setObjectName(QStringLiteral("alamatField"));
    // Tab moves to the next field instead of typing a tab into the address.
    m_alamat->setTabChangesFocus(true);
    m_alamat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines of text, plus the document margin, padding and border of the outline.
    const int lines = m_alamat->fontMetrics().lineSpacing() * 2;
    // With a line spacing of 18 and a document margin of 4, this gives 36 + 8 + 12 = 56 pixels.
    const int chrome = int(2 * m_alamat->document()->documentMargin()) + 2 * (5 + 1);
    m_alamat->setFixedHeight(lines + chrome);
    body()->addWidget(new FormField(QStringLiteral("Alamat"), m_alamat, this));

    m_nama->setFocus();
    // Confirm goes through submit instead of closing the dialog, so a blank name keeps it open.
    connect(this, &FormDialog::confirmRequested, this, &ContactFormDialog::submit);
}

void ContactFormDialog::setValues(const QString& nama, const QString& telepon,
                                  const QString& alamat) {
    m_nama->setText(nama);
    m_telepon->setText(telepon);
    m_alamat->setPlainText(alamat);
}

void ContactFormDialog::submit() {
    const QString nama = m_nama->text().trimmed();
    // The name is trimmed first, so a name of only spaces also counts as blank.
    if (nama.isEmpty()) {
        m_namaField->setError(QStringLiteral("Wajib diisi"));
        m_nama->setFocus();
        return;
    }
    // Clears the error left by an earlier blank attempt.
    m_namaField->setError({});
    const QString telepon = m_telepon->text().trimmed();
    const QString alamat = m_alamat->toPlainText().trimmed();
    // The dialog goes first; the write and its toast follow.
    accept();
    emit submitted(nama, telepon, alamat);
}
