/*
 * Builds the expense form on FormDialog's body: a hint, the description field and the amount
 * field, each inside a FormField that shows its error text. The confirm request runs submit, which
 * checks both fields and, once they pass, accepts the dialog and emits submitted with the trimmed
 * description and the amount.
 */
#include "gui/views/pengeluaran/pengeluaran_form_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/form_field.h"
#include "gui/widgets/money_line_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The glyph, the title and the confirm text depend on whether an existing expense is edited.
PengeluaranFormDialog::PengeluaranFormDialog(bool editing, QWidget* parent)
    : FormDialog(editing ? GlyphIcon::Glyph::Edit : GlyphIcon::Glyph::MoneyOff,
                 editing ? QStringLiteral("Edit Pengeluaran")
                         : QStringLiteral("Tambah Pengeluaran"),
                 editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), parent) {
    setObjectName(QStringLiteral("pengeluaranFormDialog"));
    setMinimumWidth(440);

    auto* hint = new QLabel(QStringLiteral("Biaya operasional: listrik, gaji, sewa, dll"), this);
    hint->setObjectName(QStringLiteral("formDialogSubtitle"));
    Theme::setTextColor(hint, Theme::onSurfaceVariant());
    body()->addWidget(hint);

    m_deskripsi = new QLineEdit();
    m_deskripsi->setObjectName(QStringLiteral("deskripsiField"));
    m_deskripsi->setPlaceholderText(QStringLiteral("Contoh: Bayar listrik bulan ini"));
    m_deskripsiField = new FormField(QStringLiteral("Deskripsi / Keterangan *"), m_deskripsi, this);
    body()->addWidget(m_deskripsiField);

    m_nominal = new MoneyLineEdit();
    m_nominal->setObjectName(QStringLiteral("nominalField"));
    m_nominal->setPrefixVisible(true);
    m_nominal->setClearsZeroOnTap(true);
    m_nominalField = new FormField(QStringLiteral("Nominal (Rp) *"), m_nominal, this);
    body()->addWidget(m_nominalField);

    // The description is the first field, so it takes the focus.
    m_deskripsi->setFocus();
    connect(this, &FormDialog::confirmRequested, this, &PengeluaranFormDialog::submit);
}

void PengeluaranFormDialog::setValues(const QString& deskripsi, qint64 nominal) {
    m_deskripsi->setText(deskripsi);
    // For example, an amount of 0 or below leaves the field empty rather than showing 0.
    if (nominal >= 1)
        m_nominal->setValue(nominal);
    else
        m_nominal->clear();
}

void PengeluaranFormDialog::submit() {
    const QString deskripsi = m_deskripsi->text().trimmed();
    // The amount is judged by its text, not its value, so an entered "0" passes.
    const bool nominalGiven = !m_nominal->text().trimmed().isEmpty();
    // Both errors are set before any return, so every empty field is marked at once and a field
    // now filled loses its old error.
    m_deskripsiField->setError(deskripsi.isEmpty() ? QStringLiteral("Wajib diisi") : QString());
    m_nominalField->setError(nominalGiven ? QString() : QStringLiteral("Wajib diisi"));
    // The focus goes to the first failing field, the description before the amount.
    if (deskripsi.isEmpty()) {
        m_deskripsi->setFocus();
        return;
    }
    if (!nominalGiven) {
        m_nominal->setFocus();
        return;
    }
    // The dialog goes first; the write and its toast follow.
    accept();
    emit submitted(deskripsi, m_nominal->value());
}
