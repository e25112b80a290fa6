/*
 * Keeps the supplier purchase list, the in-memory cart of the purchase form, and the writes that
 * store or remove a purchase. The cart changes only through the cart methods, each emitting
 * cartChanged when it changed something; simpan turns it into one pembelian row, one
 * pembelian_detail row per line and a stock increase per product inside one transaction, then
 * clears it. After a successful write the list is reloaded and ProdukController::refreshStokLater
 * is called; a new purchase is also announced through TransactionListener.
 */
#include "core/controllers/pembelian_controller.h"

#include "core/controllers/produk_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/transaction_listener.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace {

constexpr const char* kTag = "[Pembelian]";

} // namespace

PembelianController::PembelianController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void PembelianController::onInit() {
    fetch();
}

void PembelianController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// Sum of quantities, not of lines: two lines of 3 and 5 give 8.
qint64 PembelianController::totalItem() const {
    qint64 total = 0;
    for (const PembelianCartItem& item : m_cart)
        total += item.jumlah;
    return total;
}

// Uses each line's subtotal, so a price changed by ubahHarga shows at once.
qint64 PembelianController::totalHarga() const {
    qint64 total = 0;
    for (const PembelianCartItem& item : m_cart)
        total += item.subtotal();
    return total;
}

void PembelianController::fetch() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        m_pembelianList = sql::selectRecords<Pembelian>(
            db, QStringLiteral("SELECT p.*, s.nama AS nama_supplier FROM pembelian p "
                               "LEFT JOIN supplier s ON s.id_supplier = p.id_supplier "
                               "ORDER BY p.id_pembelian DESC"));
        emit pembelianListChanged();
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal memuat pembelian: ") + errorText(error));
    }
    setLoading(false);
}

// Linear search; addToCart keeps one line per product id, so the first match is the only one.
qsizetype PembelianController::indexOf(qint64 idProduk) const {
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (m_cart[i].produk.id_produk == idProduk)
            return i;
    }
    return -1;
}

void PembelianController::addToCart(const Produk& produk) {
    // A product without an id never matches a line, so each add appends a new one.
    const qsizetype at = produk.id_produk ? indexOf(*produk.id_produk) : -1;
    if (at >= 0) {
        m_cart[at].jumlah += 1;
    } else {
        PembelianCartItem item;
        item.produk = produk;
        item.jumlah = 1;
        // The line starts at the product's stored purchase price; ubahHarga can change it for this
        // cart line only.
        item.hargaBeli = produk.harga_beli;
        m_cart.append(item);
    }
    emit cartChanged();
}

void PembelianController::ubahJumlah(qint64 idProduk, qint64 jumlah) {
    const qsizetype at = indexOf(idProduk);
    if (at < 0)
        return;
    if (jumlah <= 0) {
        removeFromCart(idProduk);
        return;
    }
    m_cart[at].jumlah = jumlah;
    emit cartChanged();
}

void PembelianController::ubahHarga(qint64 idProduk, qint64 hargaBeli) {
    const qsizetype at = indexOf(idProduk);
    if (at < 0)
        return;
    // No check on the price: zero or a negative value is stored as given.
    m_cart[at].hargaBeli = hargaBeli;
    emit cartChanged();
}

void PembelianController::removeFromCart(qint64 idProduk) {
    // removeIf returns how many lines went; nothing is emitted when the id was not in the cart.
    const auto removed = m_cart.removeIf(
        [idProduk](const PembelianCartItem& item) { return item.produk.id_produk == idProduk; });
    if (removed > 0)
        emit cartChanged();
}

void PembelianController::kosongkanCart() {
    // Clearing an already empty cart emits nothing.
    if (m_cart.isEmpty())
        return;
    m_cart.clear();
    emit cartChanged();
}

bool PembelianController::simpan(qint64 idSupplier, const QString& statusBayar) {
    // An empty cart is refused before the database is opened, with a warning rather than an error
    // toast.
    if (m_cart.isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang pembelian kosong"));
        return false;
    }
    try {
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The header row, detail rows and stock changes are committed together; an exception
        // before commit skips the commit and every step after the catch, cart included.
        sql::Transaction transaction(db);
        const qint64 total = totalHarga();
        // The id returned by this insert links every detail row to the new purchase.
        const qint64 idPembelian = sql::insert(db, QStringLiteral("pembelian"),
                                               {{QStringLiteral("id_supplier"), idSupplier},
                                                {QStringLiteral("total_item"), totalItem()},
                                                {QStringLiteral("total_harga"), total},
                                                {QStringLiteral("diskon"), 0},
                                                {QStringLiteral("bayar"), total},
                                                {QStringLiteral("status_bayar"), statusBayar},
                                                {QStringLiteral("created_at"), clock.nowIso()},
                                                {QStringLiteral("is_synced"), 0}});
        for (const PembelianCartItem& item : m_cart) {
            // A line whose product has no id is stored under id 0, and its stock update matches no
            // product.
            const qint64 idProduk = item.produk.id_produk.value_or(0);
            sql::insert(db, QStringLiteral("pembelian_detail"),
                        {{QStringLiteral("id_pembelian"), idPembelian},
                         {QStringLiteral("id_produk"), idProduk},
                         {QStringLiteral("nama_produk"), sql::presentText(item.produk.nama_produk)},
                         {QStringLiteral("harga_beli"), item.hargaBeli},
                         {QStringLiteral("jumlah"), item.jumlah},
                         {QStringLiteral("subtotal"), item.subtotal()},
                         {QStringLiteral("created_at"), clock.nowIso()},
                         {QStringLiteral("is_synced"), 0}});
            sql::exec(db, QStringLiteral("UPDATE produk SET stok = stok + ? WHERE id_produk = ?"),
                      {item.jumlah, idProduk});
        }
        transaction.commit();
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal menyimpan pembelian: ") + errorText(error));
        return false;
    }
    // The ids are collected before kosongkanCart empties the cart they are read from.
    QList<qint64> bought;
    for (const PembelianCartItem& item : m_cart)
        bought << item.produk.id_produk.value_or(0);
    kosongkanCart();
    fetch();
    ProdukController::refreshStokLater(m_registry, bought);
    TransactionListener::notify(m_registry, kTag);
    notify::sukses(m_registry,
                   QStringLiteral("Pembelian berhasil disimpan, stok produk diperbarui"));
    return true;
}

bool PembelianController::deletePembelian(qint64 idPembelian) {
    QList<qint64> changed;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        // Each line's quantity is taken off its product's stock before the lines are deleted,
        // since the lines are the only record of how much to subtract.
        for (const sql::Row& line : sql::select(
                 db, QStringLiteral("SELECT * FROM pembelian_detail WHERE id_pembelian = ?"),
                 {idPembelian}))
            sql::exec(
                db, QStringLiteral("UPDATE produk SET stok = stok - ? WHERE id_produk = ?"),
                {line.value(QStringLiteral("jumlah")), line.value(QStringLiteral("id_produk"))});
        // Detail rows go before the header row they point to.
        sql::exec(db, QStringLiteral("DELETE FROM pembelian_detail WHERE id_pembelian = ?"),
                  {idPembelian});
        sql::exec(db, QStringLiteral("DELETE FROM pembelian WHERE id_pembelian = ?"),
                  {idPembelian});
        transaction.commit();
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag, QStringLiteral("Gagal menghapus: ") + errorText(error));
        return false;
    }
    fetch();
    ProdukController::refreshStokLater(m_registry, changed);
    notify::sukses(m_registry, QStringLiteral("Pembelian dihapus, stok dikembalikan"));
    return true;
}

QList<PembelianDetail> PembelianController::getDetail(qint64 idPembelian) {
    QList<PembelianDetail> lines;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The product's current name is selected after the line's own, so it wins; a line whose
        // product is gone has none.
        for (const sql::Row& row :
             sql::select(db,
                         QStringLiteral(
                             "SELECT pd.*, p.nama_produk, p.kode_produk FROM pembelian_detail pd "
                             "LEFT JOIN produk p ON p.id_produk = pd.id_produk "
                             "WHERE pd.id_pembelian = ?"),
                         {idPembelian}))
            lines.append(PembelianDetail::fromMap(row));
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal memuat detail pembelian: ") + errorText(error));
        // A failed read yields an empty list, not the lines read before the failure.
        return {};
    }
    return lines;
}
