/*
 * Keeps the expenses list behind the page and writes single rows of the pengeluaran table. fetch
 * reads the whole table newest first into m_pengeluaranList and raises isLoading around the read.
 * add, edit and deletePengeluaran each write once and, only on success, call fetch before the
 * success toast, so the toast follows the reloaded list. Every failure is caught, shown as an
 * error toast with its reason, and returns without reloading. Only add tells TransactionListener.
 */
#include "core/controllers/pengeluaran_controller.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/transaction_listener.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace {

const QString kTable = QStringLiteral("pengeluaran");
constexpr const char* kTag = "[Pengeluaran]";

} // namespace

PengeluaranController::PengeluaranController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void PengeluaranController::onInit() {
    fetch();
}

void PengeluaranController::setLoading(bool loading) {
    // Skips the signal when nothing changes, so setLoading(false) on an idle controller emits
    // nothing.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void PengeluaranController::fetch() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        m_pengeluaranList = sql::selectRecords<Pengeluaran>(
            db, QStringLiteral("SELECT * FROM pengeluaran ORDER BY id_pengeluaran DESC"));
        emit pengeluaranListChanged();
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal memuat pengeluaran: ") + errorText(error));
    }
    // Reached after a caught failure as well, so a failed load still clears isLoading.
    setLoading(false);
}

void PengeluaranController::add(const Pengeluaran& pengeluaran) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        QVariantMap row = pengeluaran.toMap();
        // The database assigns the id; any id the caller set is dropped.
        row.remove(QStringLiteral("id_pengeluaran"));
        // created_at is written only here; edit leaves it as stored.
        row.insert(QStringLiteral("created_at"), m_registry.get<Clock>().nowIso());
        sql::insert(db, kTable, row);
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal menambahkan pengeluaran: ") + errorText(error));
        return;
    }
    fetch();
    TransactionListener::notify(m_registry, kTag);
    notify::sukses(m_registry, QStringLiteral("Pengeluaran berhasil ditambahkan"));
}

void PengeluaranController::edit(const Pengeluaran& pengeluaran) {
    try {
        // An unset id fails before the database is opened, with the same message as an id that
        // matches no row.
        if (!pengeluaran.id_pengeluaran)
            throw AppError(QStringLiteral("Pengeluaran tidak ditemukan"));
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        QVariantMap row = pengeluaran.toMap();
        row.insert(QStringLiteral("updated_at"), m_registry.get<Clock>().nowIso());
        // Zero marks the edited row as not yet sent.
        row.insert(QStringLiteral("is_synced"), 0);
        if (sql::update(db, kTable, row, QStringLiteral("id_pengeluaran = ?"),
                        {*pengeluaran.id_pengeluaran}) == 0)
            throw AppError(QStringLiteral("Pengeluaran tidak ditemukan"));
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal memperbarui pengeluaran: ") + errorText(error));
        return;
    }
    fetch();
    notify::sukses(m_registry, QStringLiteral("Pengeluaran diperbarui"));
}

void PengeluaranController::deletePengeluaran(qint64 idPengeluaran) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The count of deleted rows is not checked: an id that matches nothing still ends in the
        // success toast.
        sql::exec(db, QStringLiteral("DELETE FROM pengeluaran WHERE id_pengeluaran = ?"),
                  {idPengeluaran});
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal menghapus pengeluaran: ") + errorText(error));
        return;
    }
    fetch();
    notify::sukses(m_registry, QStringLiteral("Pengeluaran dihapus"));
}
