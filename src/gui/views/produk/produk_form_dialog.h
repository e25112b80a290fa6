#pragma once

#include "core/models/kategori.h"
#include "core/models/produk.h"
#include "gui/widgets/barcode_scanner_widget.h"
#include "gui/widgets/form_dialog.h"

#include <QList>

#include <optional>

class FormField;
class MoneyLineEdit;
class QLineEdit;
class SearchableChoice;

// The product form, for a new product or for editing one: name, searchable category, brand,
// barcode, the three money fields and the stock. The confirm button checks the required fields
// ("Wajib diisi"), closes the dialog and reports the product through `submitted`.
class ProdukFormDialog final : public FormDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    ProdukFormDialog(const QList<Kategori>& kategoriList, const std::optional<Produk>& existing,
                     const BarcodeInputField::ScanLauncher& scanLauncher, QWidget* parent);

    bool isEditing() const { return m_existing.has_value(); }
    // The product the form describes now, as the confirm button would report it.
    Produk produk() const;
    // Stock as typed: every character that is not a digit is dropped, so "-5" reads as 5 and
    // "1.000" as 1000; nothing left reads as 0.
    static qint64 parseStok(const QString& text);

    QLineEdit* namaEdit() const { return m_nama; }
    SearchableChoice* kategoriChoice() const { return m_kategori; }
    QLineEdit* merkEdit() const { return m_merk; }
    BarcodeInputField* barcodeField() const { return m_barcode; }
    MoneyLineEdit* hargaBeliEdit() const { return m_hargaBeli; }
    MoneyLineEdit* hargaJualEdit() const { return m_hargaJual; }
    MoneyLineEdit* diskonEdit() const { return m_diskon; }
    QLineEdit* stokEdit() const { return m_stok; }

signals:
    void submitted(const Produk& produk, bool editing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MoneyLineEdit* moneyField(const QString& objectName);
    bool validate();
    void submit();

    std::optional<Produk> m_existing;
    QString m_stokPrefill;

    QLineEdit* m_nama = nullptr;
    FormField* m_namaField = nullptr;
    SearchableChoice* m_kategori = nullptr;
    QLineEdit* m_merk = nullptr;
    BarcodeInputField* m_barcode = nullptr;
    MoneyLineEdit* m_hargaBeli = nullptr;
    FormField* m_hargaBeliField = nullptr;
    MoneyLineEdit* m_hargaJual = nullptr;
    FormField* m_hargaJualField = nullptr;
    MoneyLineEdit* m_diskon = nullptr;
    QLineEdit* m_stok = nullptr;
    FormField* m_stokField = nullptr;
};
