#include "core/controllers/produk_controller.h"

#include "core/catalog/code_generator.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/models/map_reader.h"
#include "core/platform/clock.h"
#include "core/platform/heap_release.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace {

const QString kTable = QStringLiteral("produk");
constexpr qsizetype kReloadSlack = 1024;

// Frees a replaced product list on the thread pool. A whole catalogue is hundreds of thousands of
// strings, and freeing them one by one is a good part of a reload; the user waits for the new
// list, not for the old one to go. The records share their strings with atomic counts, so
// whichever thread lets go last may free them. The freed strings are then given back to the
// system: otherwise every reload leaves a catalogue's worth of free memory in the process.
void freeOnPool(QList<Produk> replaced) {
    if (replaced.isEmpty())
        return;
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)]() mutable {
        replaced = QList<Produk>();
        heap_release::releaseNow();
    });
}

// The whole catalogue in ascending kode_produk, on any thread's connection. `reserve` sizes the
// list up front (growing a list of 100,000 records moves each of them several times); without
// it the rows are counted first, a walk over a whole index.
QList<Produk> readProdukList(const QSqlDatabase& db, std::optional<qsizetype> reserve) {
    QList<Produk> list;
    if (!reserve) {
        const auto counted = sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk"));
        reserve = counted ? counted->value(QStringLiteral("n")).toLongLong() : 0;
    }
    list.reserve(*reserve);
    // Only the record's columns: the timestamps are never shown and cost a copy per row.
    static const QString statement =
        QStringLiteral("SELECT %1 FROM produk ORDER BY kode_produk ASC")
            .arg(Produk::keys().join(QStringLiteral(", ")));
    sql::forEachRow(db, statement, {}, [&list](const FieldSource& row) {
        Produk::readFields(list.emplaceBack(), row);
    });
    return list;
}

} // namespace

ProdukController::ProdukController(ServiceRegistry& registry, QObject* parent, FirstLoad firstLoad)
    : QObject(parent), m_registry(registry), m_firstLoad(firstLoad) {}

void ProdukController::onInit() {
    if (m_firstLoad == FirstLoad::InBackground)
        loadProduk();
    else
        fetchProduk();
}

void ProdukController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ProdukController::fetchProduk() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // A reload is sized from the list it replaces with room for the products added since.
        takeList(readProdukList(db, m_produkList.isEmpty()
                                        ? std::nullopt
                                        : std::optional(m_produkList.size() + kReloadSlack)));
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Produk]",
                      QStringLiteral("Gagal memuat produk: ") + errorText(error));
    }
    // A read on the pool still running keeps the list loading until it has ended.
    setLoading(m_readingInBackground);
}

void ProdukController::takeList(QList<Produk> list) {
    ++m_listVersion;
    m_listReady = true;
    QList<Produk> replaced = std::exchange(m_produkList, std::move(list));
    // Whoever shows the list lets go of the old one here, so the pool frees it last.
    emit produkListChanged();
    freeOnPool(std::move(replaced));
}

void ProdukController::loadProduk() {
    if (m_readingInBackground) {
        // A read that began before the last reload here cannot answer a call made after it.
        if (m_listVersion != m_readStartedFrom)
            m_readAgain = true;
        return;
    }
    readInBackground();
}

QCoro::Task<void> ProdukController::readInBackground() {
    QPointer<ProdukController> self(this);
    m_readingInBackground = true;
    m_readAgain = false;
    m_stokDuringRead.clear();
    setLoading(true);
    const quint64 startedFrom = m_listVersion;
    m_readStartedFrom = startedFrom;
    std::optional<QList<Produk>> list;
    QString failure;
    // Nobody awaits this task, so nothing may escape it.
    try {
        DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
        // Opening here first settles where the file is and brings its schema up to date.
        helper.database();
        std::optional<qsizetype> reserve;
        if (!m_produkList.isEmpty())
            reserve = m_produkList.size() + kReloadSlack;
        list = co_await background_read::run<QList<Produk>>(
            helper.filePath(),
            [reserve](const QSqlDatabase& db) { return readProdukList(db, reserve); });
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) {
        if (list)
            freeOnPool(std::move(*list));
        co_return;
    }
    m_readingInBackground = false;
    const QList<qint64> stokChanged = std::exchange(m_stokDuringRead, {});
    if (!list) {
        notify::error(m_registry, "[Produk]", QStringLiteral("Gagal memuat produk: ") + failure);
    } else if (m_listVersion != startedFrom) {
        // A reload on this thread (after a write or a sync) came in between and is newer.
        freeOnPool(std::move(*list));
    } else {
        takeList(std::move(*list));
        // The read may have seen the file before a sale that changed these.
        if (!stokChanged.isEmpty())
            refreshStok(stokChanged);
    }
    if (m_readAgain) {
        readInBackground();
        co_return;
    }
    setLoading(false);
}

QCoro::Task<void> ProdukController::reloadInBackground() {
    QPointer<ProdukController> self(this);
    // The rows were written just now: a read already running may have seen the file before.
    if (m_readingInBackground)
        m_readAgain = true;
    else
        readInBackground();
    // The caller goes on once the new list is in place (or the read failed and said so).
    while (self && self->m_readingInBackground)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

std::optional<Produk> ProdukController::findByCode(const QString& code) const {
    if (code.isEmpty())
        return std::nullopt;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Both columns are indexed; of several matches the list's order keeps the first.
        static const QString statement =
            QStringLiteral("SELECT %1 FROM produk WHERE barcode = ?1 OR kode_produk = ?1 "
                           "ORDER BY kode_produk ASC LIMIT 1")
                .arg(Produk::keys().join(QStringLiteral(", ")));
        std::optional<Produk> found;
        sql::forEachRow(db, statement, {code},
                        [&found](const FieldSource& row) { found = Produk::fromFields(row); });
        return found;
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Produk] kode tidak terbaca:" << errorText(error);
        return std::nullopt;
    }
}

QString ProdukController::_generateKodeProduk(const QSqlDatabase& db) const {
    const auto counted = sql::selectOne(db, QStringLiteral("SELECT COUNT(*) as count FROM produk"));
    const qint64 count = counted ? counted->value(QStringLiteral("count")).toLongLong() : 0;
    const QString code = CodeGenerator::produkCode(count + 1);
    if (!sql::selectOne(db, QStringLiteral("SELECT 1 FROM produk WHERE kode_produk = ?"), {code}))
        return code;

    // Deleted products lower the count, so the counted number may already be in use. Only then
    // read every code of this form and move on to the next free number.
    QSet<QString> taken;
    for (const sql::Row& row : sql::select(db, QStringLiteral("SELECT kode_produk FROM produk "
                                                              "WHERE kode_produk GLOB 'P[0-9]*'")))
        taken.insert(row.value(QStringLiteral("kode_produk")).toString());
    return CodeGenerator::produkCode(
        CodeGenerator::firstFreeNumber(count + 1, taken, &CodeGenerator::produkCode));
}

void ProdukController::addProduk(const Produk& produk) {
    const QString nama = produk.nama_produk.trimmed();
    try {
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama produk wajib diisi"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);

        const QString kode =
            produk.kode_produk ? sql::presentText(*produk.kode_produk) : _generateKodeProduk(db);
        const QString barcode =
            produk.barcode ? sql::presentText(*produk.barcode)
                           : CodeGenerator::generatedBarcode(clock.now().toMSecsSinceEpoch());

        QVariantMap row = produk.toMap();
        row.remove(QStringLiteral("id_produk"));
        row.insert(QStringLiteral("nama_produk"), nama);
        row.insert(QStringLiteral("kode_produk"), kode);
        row.insert(QStringLiteral("barcode"), barcode);
        row.insert(QStringLiteral("merk"), sql::optionalText(produk.merk));
        row.insert(QStringLiteral("created_at"), clock.nowIso());
        sql::insert(db, kTable, row);
        transaction.commit();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Produk]",
                      QStringLiteral("Gagal menambahkan produk: ") + errorText(error));
        return;
    }
    fetchProduk();
    notify::sukses(m_registry, QStringLiteral("Produk \"%1\" berhasil ditambahkan").arg(nama));
}

void ProdukController::updateProduk(const Produk& produk) {
    try {
        const QString nama = produk.nama_produk.trimmed();
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama produk wajib diisi"));
        if (!produk.id_produk)
            throw AppError(QStringLiteral("Produk tidak ditemukan"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        // The code is fixed at creation: whatever the record carries, the stored one stays.
        QVariantMap row = produk.toMap();
        row.remove(QStringLiteral("id_produk"));
        row.remove(QStringLiteral("kode_produk"));
        row.insert(QStringLiteral("nama_produk"), nama);
        row.insert(QStringLiteral("barcode"), sql::optionalText(produk.barcode));
        row.insert(QStringLiteral("merk"), sql::optionalText(produk.merk));
        row.insert(QStringLiteral("updated_at"), clock.nowIso());
        row.insert(QStringLiteral("is_synced"), 0);
        if (sql::update(db, kTable, row, QStringLiteral("id_produk = ?"), {*produk.id_produk}) == 0)
            throw AppError(QStringLiteral("Produk tidak ditemukan"));
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Produk]",
                      QStringLiteral("Gagal memperbarui: ") + errorText(error));
        return;
    }
    fetchProduk();
    notify::sukses(m_registry, QStringLiteral("Produk diperbarui"));
}

void ProdukController::deleteProduk(qint64 idProduk) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::exec(db, QStringLiteral("DELETE FROM produk WHERE id_produk = ?"), {idProduk});
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Produk]",
                      QStringLiteral("Gagal menghapus produk: ") + errorText(error));
        return;
    }
    fetchProduk();
    notify::sukses(m_registry, QStringLiteral("Produk berhasil dihapus"));
}

void ProdukController::deleteProdukList(const QList<qint64>& idProduk) {
    if (idProduk.isEmpty())
        return;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        for (const qint64 id : idProduk)
            sql::exec(db, QStringLiteral("DELETE FROM produk WHERE id_produk = ?"), {id});
        transaction.commit();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Produk]",
                      QStringLiteral("Gagal menghapus produk: ") + errorText(error));
        return;
    }
    fetchProduk();
    for (qsizetype i = 0; i < idProduk.size(); ++i)
        notify::sukses(m_registry, QStringLiteral("Produk berhasil dihapus"));
}

void ProdukController::refreshStokLater(const ServiceRegistry& registry,
                                        const QList<qint64>& idProduk) {
    if (auto* produk = registry.find<ProdukController>()) {
        QMetaObject::invokeMethod(
            produk, [produk, idProduk] { produk->refreshStok(idProduk); }, Qt::QueuedConnection);
    }
}

void ProdukController::refreshStok(const QList<qint64>& idProduk) {
    if (idProduk.isEmpty())
        return;
    // The list on its way may or may not hold this stock; it is read again once the list is in.
    if (m_readingInBackground) {
        m_stokDuringRead += idProduk;
        if (!m_listReady)
            return;
    }
    struct Stored {
        qint64 stok = 0;
        qint64 hargaBeli = 0;
        qint64 hargaJual = 0;
    };
    QHash<qint64, Stored> stored;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        QStringList marks;
        QVariantList binds;
        for (const qint64 id : idProduk) {
            marks << QStringLiteral("?");
            binds << id;
        }
        sql::forEachRow(db,
                        QStringLiteral("SELECT id_produk, stok, harga_beli, harga_jual FROM produk "
                                       "WHERE id_produk IN (%1)")
                            .arg(marks.join(QStringLiteral(", "))),
                        binds, [&stored](const FieldSource& row) {
                            stored.insert(row.field(QLatin1String("id_produk")).toLongLong(),
                                          {row.field(QLatin1String("stok")).toLongLong(),
                                           row.field(QLatin1String("harga_beli")).toLongLong(),
                                           row.field(QLatin1String("harga_jual")).toLongLong()});
                        });
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Produk] stok tidak terbaca, daftar dimuat ulang:"
                           << errorText(error);
        fetchProduk();
        return;
    }
    // A product that is gone from the table (or new in it) changes the list itself.
    if (stored.size() != QSet<qint64>(idProduk.cbegin(), idProduk.cend()).size()) {
        fetchProduk();
        return;
    }
    qsizetype found = 0;
    for (qsizetype i = 0; i < m_produkList.size() && found < stored.size(); ++i) {
        const std::optional<qint64>& id = m_produkList.at(i).id_produk;
        const auto it = id ? stored.constFind(*id) : stored.cend();
        if (it == stored.cend())
            continue;
        ++found;
        const Produk& current = m_produkList.at(i);
        if (current.stok == it->stok && current.harga_beli == it->hargaBeli &&
            current.harga_jual == it->hargaJual)
            continue;
        Produk& changed = m_produkList[i];
        changed.stok = it->stok;
        changed.harga_beli = it->hargaBeli;
        changed.harga_jual = it->hargaJual;
    }
    if (found != stored.size()) {
        fetchProduk();
        return;
    }
    emit stokChanged();
}

QHash<qint64, qint64> ProdukController::readSalesData(const QSqlDatabase& db) {
    // A sale with any return is left out whole, its unreturned lines included. The totals of
    // every line per product come from an index of just the product and the quantity, read in
    // product order; the lines of the few sales with a return are then taken off again. A
    // product whose lines are all in such sales has no figure, as when those sales are left out
    // before grouping.
    struct Sold {
        qint64 units = 0;
        qint64 lines = 0;
    };
    const auto readSold = [&db](const QString& statement, const auto& take) {
        sql::forEachRow(db, statement, {}, [&take](const FieldSource& row) {
            take(row.typedField(QLatin1String("id_produk")).integer,
                 Sold{row.typedField(QLatin1String("units")).integer,
                      row.typedField(QLatin1String("lines")).integer});
        });
    };
    QHash<qint64, Sold> returned;
    readSold(QStringLiteral("SELECT id_produk, SUM(jumlah) AS units, COUNT(*) AS lines FROM "
                            "penjualan_detail WHERE id_penjualan IN (SELECT id_penjualan FROM "
                            "penjualan_return) GROUP BY id_produk"),
             [&returned](qint64 idProduk, Sold sold) { returned.insert(idProduk, sold); });
    QHash<qint64, qint64> salesData;
    readSold(QStringLiteral("SELECT id_produk, SUM(jumlah) AS units, COUNT(*) AS lines FROM "
                            "penjualan_detail GROUP BY id_produk"),
             [&salesData, &returned](qint64 idProduk, Sold sold) {
                 if (const auto it = returned.constFind(idProduk); it != returned.cend()) {
                     sold.units -= it->units;
                     sold.lines -= it->lines;
                 }
                 if (sold.lines > 0)
                     salesData.insert(idProduk, sold.units);
             });
    return salesData;
}

std::optional<QHash<qint64, qint64>> ProdukController::fetchSalesData() {
    try {
        return readSalesData(m_registry.get<DatabaseHelper>().database());
    } catch (const std::exception& error) {
        reportSalesDataFailure(errorText(error));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QHash<qint64, qint64>>> ProdukController::loadSalesData() {
    QPointer<ProdukController> self(this);
    std::optional<QHash<qint64, qint64>> salesData;
    QString failure;
    try {
        DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
        // Opening here first settles where the file is and brings its schema up to date.
        helper.database();
        salesData =
            co_await background_read::run<QHash<qint64, qint64>>(helper.filePath(), &readSalesData);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self)
        co_return std::nullopt;
    if (!salesData)
        reportSalesDataFailure(failure);
    co_return salesData;
}

void ProdukController::reportSalesDataFailure(const QString& reason) {
    notify::error(m_registry, "[Produk]", QStringLiteral("Gagal memuat data penjualan: ") + reason);
}
