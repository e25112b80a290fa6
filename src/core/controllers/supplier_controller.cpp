#include "controllers/supplier_controller.h"

#include "database/db_helper.h"
#include "database/sql.h"
#include "exceptions/app_exceptions.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "registry/service_registry.h"

#include <QDebug>

namespace {

const QString kTable = QStringLiteral("supplier");

// An optional text trimmed; a present one stays a text even when empty, since Qt binds a null
// QString as SQL NULL.
QVariant trimmedText(const std::optional<QString>& text) {
    if (!text)
        return {};
    const QString trimmed = text->trimmed();
    return trimmed.isNull() ? QVariant(QStringLiteral("")) : QVariant(trimmed);
}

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

void SupplierController::notifySukses(const QString& message) const {
    if (auto* notifier = m_registry.find<Notifier>())
        notifier->sukses(message);
}

void SupplierController::notifyError(const QString& message) const {
    qDebug().noquote() << "[Supplier]" << message;
    if (auto* notifier = m_registry.find<Notifier>())
        notifier->error(message);
}

void SupplierController::fetchSupplier() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        const sql::Rows rows =
            sql::select(db, QStringLiteral("SELECT * FROM supplier ORDER BY id_supplier DESC"));
        QList<Supplier> list;
        list.reserve(rows.size());
        for (const sql::Row& row : rows)
            list.append(Supplier::fromMap(row));
        m_supplierList = std::move(list);
        emit supplierListChanged();
    } catch (const std::exception& error) {
        notifyError(QStringLiteral("Gagal memuat supplier: ") + errorText(error));
    }
    setLoading(false);
}

void SupplierController::addSupplier(const Supplier& supplier) {
    const QString nama = supplier.nama.trimmed();
    try {
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama supplier wajib diisi"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        QVariantMap row = supplier.toMap();
        row.remove(QStringLiteral("id_supplier"));
        row.insert(QStringLiteral("nama"), nama);
        row.insert(QStringLiteral("alamat"), trimmedText(supplier.alamat));
        row.insert(QStringLiteral("telepon"), trimmedText(supplier.telepon));
        row.insert(QStringLiteral("created_at"), clock.nowIso());
        sql::insert(db, kTable, row);
    } catch (const std::exception& error) {
        notifyError(QStringLiteral("Gagal menambahkan supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notifySukses(QStringLiteral("Supplier \"%1\" berhasil ditambahkan").arg(nama));
}

void SupplierController::updateSupplier(const Supplier& supplier) {
    try {
        const QString nama = supplier.nama.trimmed();
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama supplier wajib diisi"));
        if (!supplier.id_supplier)
            throw AppError(QStringLiteral("Supplier tidak ditemukan"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        const QVariantMap row{
            {QStringLiteral("nama"), nama},
            {QStringLiteral("alamat"), trimmedText(supplier.alamat)},
            {QStringLiteral("telepon"), trimmedText(supplier.telepon)},
            {QStringLiteral("updated_at"), clock.nowIso()},
            {QStringLiteral("is_synced"), 0},
        };
        if (sql::update(db, kTable, row, QStringLiteral("id_supplier = ?"),
                        {*supplier.id_supplier}) == 0)
            throw AppError(QStringLiteral("Supplier tidak ditemukan"));
    } catch (const std::exception& error) {
        notifyError(QStringLiteral("Gagal memperbarui supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notifySukses(QStringLiteral("Supplier diperbarui"));
}

void SupplierController::deleteSupplier(qint64 idSupplier) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::exec(db, QStringLiteral("DELETE FROM supplier WHERE id_supplier = ?"), {idSupplier});
    } catch (const std::exception& error) {
        notifyError(QStringLiteral("Gagal menghapus supplier: ") + errorText(error));
        return;
    }
    fetchSupplier();
    notifySukses(QStringLiteral("Supplier berhasil dihapus"));
}
