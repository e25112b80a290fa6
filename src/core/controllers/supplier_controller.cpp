/*
 * Reads and writes rows of the `supplier` table for the supplier list. fetchSupplier replaces the
 * whole list, newest first, and each successful add, update or delete reloads it through
 * fetchSupplier before its success toast, so views get supplierListChanged first. Names are
 * trimmed and must not be empty, while alamat and telepon pass through sql::trimmedText and
 * timestamps come from the registry's Clock. Every failure, including a validation one thrown as
 * AppError, is caught, shown as an error toast with the operation's prefix, and ends the operation
 * without a reload.
 */
#include "core/controllers/supplier_controller.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace {

// Shared by the insert and the update; the select and delete name the table in their SQL text.
const QString kTable = QStringLiteral("supplier");

} // namespace

SupplierController::SupplierController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void SupplierController::onInit() {
    fetchSupplier();
}

void SupplierController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SupplierController::fetchSupplier() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The list is replaced only when the query succeeds; a throw keeps the old list and skips
        // the signal.
        m_supplierList = sql::selectRecords<Supplier>(
            db, QStringLiteral("SELECT * FROM supplier ORDER BY id_supplier DESC"));
        emit supplierListChanged();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Supplier]",
                      QStringLiteral("Gagal memuat supplier: ") + errorText(error));
    }
    // Reached on both paths, so isLoading never stays true after a failure.
    setLoading(false);
}

void SupplierController::addSupplier(const Supplier& supplier) {
    // Trimmed before the try so the success toast can quote the stored name.
    const QString nama = supplier.nama.trimmed();
    try {
        // An empty or blank name is thrown rather than returned, so it reaches the user through
        // the same toast as a database error.
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama supplier wajib diisi"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        // Every other column is taken from supplier.toMap() as it stands; the lines below override
        // only these keys.
        QVariantMap row = supplier.toMap();
        // The key is left to the database.
        row.remove(QStringLiteral("id_supplier"));
        row.insert(QStringLiteral("nama"), nama);
        row.insert(QStringLiteral("alamat"), sql::trimmedText(supplier.alamat));
        row.insert(QStringLiteral("telepon"), sql::trimmedText(supplier.telepon));
        // created_at is always the clock's time, whatever the passed record holds.
        row.insert(QStringLiteral("created_at"), clock.nowIso());
        sql::insert(db, kTable, row);
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Supplier]",
                      QStringLiteral("Gagal menambahkan supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notify::sukses(m_registry, QStringLiteral("Supplier \"%1\" berhasil ditambahkan").arg(nama));
}

void SupplierController::updateSupplier(const Supplier& supplier) {
    try {
        const QString nama = supplier.nama.trimmed();
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama supplier wajib diisi"));
        // A record without an id cannot address a row.
        if (!supplier.id_supplier)
            throw AppError(QStringLiteral("Supplier tidak ditemukan"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        // Only these five columns are written; is_synced is reset to 0 on every edit.
        const QVariantMap row{
            {QStringLiteral("nama"), nama},
            {QStringLiteral("alamat"), sql::trimmedText(supplier.alamat)},
            {QStringLiteral("telepon"), sql::trimmedText(supplier.telepon)},
            {QStringLiteral("updated_at"), clock.nowIso()},
            {QStringLiteral("is_synced"), 0},
        };
        // Zero rows changed means no supplier has that id, which is reported like a missing id.
        if (sql::update(db, kTable, row, QStringLiteral("id_supplier = ?"),
                        {*supplier.id_supplier}) == 0)
            throw AppError(QStringLiteral("Supplier tidak ditemukan"));
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Supplier]",
                      QStringLiteral("Gagal memperbarui supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notify::sukses(m_registry, QStringLiteral("Supplier diperbarui"));
}

void SupplierController::deleteSupplier(qint64 idSupplier) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Unlike updateSupplier, the number of rows deleted is not checked.
        sql::exec(db, QStringLiteral("DELETE FROM supplier WHERE id_supplier = ?"), {idSupplier});
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Supplier]",
                      QStringLiteral("Gagal menghapus supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notify::sukses(m_registry, QStringLiteral("Supplier berhasil dihapus"));
}
