/*
 * Builds the product form from a category list and an optional existing product, and turns the
 * fields back into a Produk when the user confirms. The constructor lays the fields out in a
 * two-column grid and, when editing, fills them from the existing product. confirmRequested runs
 * submit, which checks the required fields, reads the product through produk(), accepts the dialog
 * and only then emits submitted. The event filter on the money and stock fields clears a lone "0"
 * when the field is focused or pressed. The existing product's id, code and exact stock text are
 * kept so that an edit carries them through unchanged.
 */
#include "gui/views/produk/produk_form_dialog.h"

#include "core/utils/rupiah_input_formatter.h"
#include "gui/widgets/form_field.h"
#include "gui/widgets/money_line_edit.h"
#include "gui/widgets/searchable_choice.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

namespace {

// A price below 1 opens as an empty field, so that it has to be filled in again.
QString priceText(qint64 amount) {
    // For example, a stored price of 0 opens blank, so the required check on Harga Beli or Harga
    // Jual fails until a price is typed again.
    return amount < 1 ? QString() : toRupiahText(amount);
}

// Empty or whitespace-only text gives nullopt, so a blank brand or barcode is stored as absent
// rather than as an empty string.
std::optional<QString> optionalTrimmed(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

ProdukFormDialog::ProdukFormDialog(const QList<Kategori>& kategoriList,
                                   const std::optional<Produk>& existing,
                                   const BarcodeInputField::ScanLauncher& scanLauncher,
                                   QWidget* parent)
    : FormDialog(existing ? Glyph::Edit : Glyph::Inventory,
                 existing ? QStringLiteral("Edit Produk") : QStringLiteral("Tambah Produk"),
                 existing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), parent),
      m_existing(existing) {
    // The dialog is capped at kMaxWidth and opens at that width, with the height its contents ask
    // for.
    setMaximumWidth(kMaxWidth);
    resize(kMaxWidth, sizeHint().height());

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    // Both columns stretch equally, so paired fields share the width; name and category span both
    // columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);

    m_nama = new QLineEdit();
    m_nama->setObjectName(QStringLiteral("namaProdukField"));
    m_namaField = new FormField(QStringLiteral("Nama Produk *"), m_nama, this);
    grid->addWidget(m_namaField, 0, 0, 1, 2, Qt::AlignTop);

    m_kategori = new SearchableChoice();
    m_kategori->setObjectName(QStringLiteral("kategoriChoice"));
    m_kategori->lineEdit()->setObjectName(QStringLiteral("kategoriField"));
    m_kategori->lineEdit()->setAccessibleName(QStringLiteral("Kategori *"));
    m_kategori->lineEdit()->setPlaceholderText(QStringLiteral("Cari kategori..."));
    m_kategori->setNotFoundText(QStringLiteral("Kategori tidak ditemukan"));
    m_kategori->setNoChoiceText(QStringLiteral("Pilih kategori"));
    QList<SearchableChoice::Choice> choices;
    for (const Kategori& kategori : kategoriList)
        choices.append({kategori.id_kategori.value_or(0), kategori.nama_kategori});
    m_kategori->setChoices(choices);
    grid->addWidget(new FormField(QStringLiteral("Kategori *"), m_kategori, this), 1, 0, 1, 2,
                    Qt::AlignTop);

    m_merk = new QLineEdit();
    m_merk->setObjectName(QStringLiteral("merkField"));
    grid->addWidget(new FormField(QStringLiteral("Merk / Brand"), m_merk, this), 2, 0,
                    Qt::AlignTop);

    // The barcode field carries its own "Barcode" label and the hint for hardware readers.
    m_barcode = new BarcodeInputField(this);
    m_barcode->setObjectName(QStringLiteral("barcodeField"));
    m_barcode->setScanLauncher(scanLauncher);
    grid->addWidget(m_barcode, 2, 1, Qt::AlignTop);

    m_hargaBeli = moneyField(QStringLiteral("hargaBeliField"));
    m_hargaBeliField = new FormField(QStringLiteral("Harga Beli *"), m_hargaBeli, this);
    grid->addWidget(m_hargaBeliField, 3, 0, Qt::AlignTop);

    m_hargaJual = moneyField(QStringLiteral("hargaJualField"));
    m_hargaJualField = new FormField(QStringLiteral("Harga Jual *"), m_hargaJual, this);
    grid->addWidget(m_hargaJualField, 3, 1, Qt::AlignTop);

    m_diskon = moneyField(QStringLiteral("diskonField"));
    grid->addWidget(new FormField(QStringLiteral("Diskon (Rp)"), m_diskon, this), 4, 0,
                    Qt::AlignTop);

    m_stok = new QLineEdit();
    m_stok->setObjectName(QStringLiteral("stokField"));
    m_stok->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_stok->installEventFilter(this);
    m_stokField = new FormField(QStringLiteral("Stok *"), m_stok, this);
    grid->addWidget(m_stokField, 4, 1, Qt::AlignTop);

    if (existing) {
        m_nama->setText(existing->nama_produk);
        m_kategori->setChosenId(existing->id_kategori);
        m_merk->setText(existing->merk.value_or(QString()));
        m_barcode->setText(existing->barcode.value_or(QString()));
        m_hargaBeli->setText(priceText(existing->harga_beli));
        m_hargaJual->setText(priceText(existing->harga_jual));
        m_diskon->setText(priceText(existing->diskon));
        // The exact prefilled text is kept so that produk() can tell an untouched stock field from
        // an edited one.
        m_stokPrefill = QString::number(existing->stok);
        m_stok->setText(m_stokPrefill);
    } else if (!kategoriList.isEmpty()) {
        // The newest category comes first in the list.
        m_kategori->setChosenId(kategoriList.first().id_kategori.value_or(0));
    }

    // A reader's Enter only puts the code in the field, which already holds it.
    connect(m_barcode, &BarcodeInputField::codeEntered, this,
            [this](const QString& code) { m_barcode->setText(code); });
    // Confirming only runs submit, which returns without closing when a required field is empty.
    connect(this, &FormDialog::confirmRequested, this, &ProdukFormDialog::submit);
    m_nama->setFocus();
}

MoneyLineEdit* ProdukFormDialog::moneyField(const QString& objectName) {
    auto* field = new MoneyLineEdit();
    field->setObjectName(objectName);
    field->setPrefixVisible(true);
    // This filter is what lets eventFilter clear a lone "0" in each money field.
    field->installEventFilter(this);
    return field;
}

// The event is always passed on to FormDialog, so clearing the field never swallows the focus or
// the click.
bool ProdukFormDialog::eventFilter(QObject* watched, QEvent* event) {
    // A lone "0" goes away when the field is tapped or entered, so typing starts afresh.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        // Watched objects that are not line edits are left alone.
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field && field->text() == QStringLiteral("0"))
            field->clear();
    }
    return FormDialog::eventFilter(watched, event);
}

// Digits only are kept: "-3" gives 3 and "1.000" gives 1000. With no digits left, or a number too
// long for qint64, toLongLong fails and the result is 0.
qint64 ProdukFormDialog::parseStok(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

Produk ProdukFormDialog::produk() const {
    Produk produk;
    // A new product gets no id or code here; an edited one keeps both so the write targets the
    // same product.
    if (m_existing) {
        produk.id_produk = m_existing->id_produk;
        produk.kode_produk = m_existing->kode_produk;
    }
    produk.id_kategori = m_kategori->chosenId();
    produk.nama_produk = m_nama->text().trimmed();
    produk.merk = optionalTrimmed(m_merk->text());
    produk.barcode = optionalTrimmed(m_barcode->text());
    produk.harga_beli = parseRupiah(m_hargaBeli->text());
    produk.harga_jual = parseRupiah(m_hargaJual->text());
    produk.diskon = parseRupiah(m_diskon->text());
    // Stock below zero (after sales with no stock left) opens as "-3"; saved untouched it must
    // stay -3, not turn into 3 by losing its sign.
    if (m_existing && m_stok->text() == m_stokPrefill)
        produk.stok = m_existing->stok;
    else
        produk.stok = parseStok(m_stok->text());
    // Every product the form reports carries is_synced 0, whether new or edited.
    produk.is_synced = 0;
    return produk;
}

// Each of the four checks runs before the results are combined, so every empty required field
// shows its error at once. Category, brand, barcode and discount are not checked here.
bool ProdukFormDialog::validate() {
    const auto required = [](FormField* field, QLineEdit* edit) {
        const bool ok = !edit->text().trimmed().isEmpty();
        field->setError(ok ? QString() : QStringLiteral("Wajib diisi"));
        return ok;
    };
    const bool nama = required(m_namaField, m_nama);
    const bool beli = required(m_hargaBeliField, m_hargaBeli);
    const bool jual = required(m_hargaJualField, m_hargaJual);
    const bool stok = required(m_stokField, m_stok);
    return nama && beli && jual && stok;
}

void ProdukFormDialog::submit() {
    if (!validate())
        return;
    const Produk result = produk();
    const bool editing = isEditing();
    // The dialog goes first; the write and its toast follow.
    accept();
    emit submitted(result, editing);
}
