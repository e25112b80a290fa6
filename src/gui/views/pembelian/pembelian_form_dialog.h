#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class MoneyLineEdit;
class PembelianController;
class ProdukController;
class ProdukPickList;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SearchField;
class SearchableChoice;
class SupplierController;

// The purchase form: the supplier, the products picked into the purchase cart with their
// quantity and unit purchase price, and the payment status ("lunas" or "hutang"). The cart is
// the purchase controller's; the form only edits it. Saving closes the form first and then
// stores the purchase, whose toast reports the outcome.
class PembelianFormDialog final : public QDialog {
    Q_OBJECT
public:
    PembelianFormDialog(PembelianController& pembelian, ProdukController& produk,
                        SupplierController& supplier, QWidget* parent);

    QString statusBayar() const { return m_status; }
    void setStatusBayar(const QString& status);

    SearchableChoice* supplierChoice() const { return m_supplier; }
    SearchField* produkSearch() const { return m_search; }
    ProdukPickList* produkList() const { return m_produkList; }
    QPushButton* simpanButton() const { return m_simpan; }
    QPushButton* batalButton() const { return m_batal; }
    QLabel* totalLabel() const { return m_total; }
    // The cart line of a product, or null.
    QFrame* cartLine(qint64 idProduk) const { return m_lines.value(idProduk); }

private:
    void buildCart();
    void updateCart();
    void updateSimpan();
    void closeWithEmptyCart();
    QFrame* makeLine(qint64 idProduk);

    PembelianController& m_pembelian;
    QString m_status;
    SearchableChoice* m_supplier = nullptr;
    SearchField* m_search = nullptr;
    ProdukPickList* m_produkList = nullptr;
    QVBoxLayout* m_cartLayout = nullptr;
    QLabel* m_cartEmpty = nullptr;
    QLabel* m_total = nullptr;
    QFrame* m_statusBox = nullptr;
    QPushButton* m_lunas = nullptr;
    QPushButton* m_hutang = nullptr;
    QLabel* m_statusNote = nullptr;
    QPushButton* m_batal = nullptr;
    QPushButton* m_simpan = nullptr;
    QList<qint64> m_lineIds;
    QHash<qint64, QFrame*> m_lines;
};
