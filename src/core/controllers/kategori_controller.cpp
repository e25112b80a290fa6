/*
 * Keeps the category list from the program's database connection and offers add, rename and
 * delete. Each successful write re-reads the whole list, newest id first, and then shows a success
 * toast. Any failure shows an error toast and leaves the list as it was. Added and renamed rows
 * get is_synced 0 and a timestamp from the Clock service.
 */
#include "core/controllers/kategori_controller.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace {

const QString kTable = QStringLiteral("kategori");
const QString kNamaWajib = QStringLiteral("Nama kategori wajib diisi");

} // namespace

KategoriController::KategoriController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void KategoriController::onInit() {
    fetchKategori();
}

void KategoriController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void KategoriController::fetchKategori() {
    // The catch below swallows errors, so the spinner is always cleared after the attempt.
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The list is replaced, and the signal emitted, only when the query succeeds; a failed
        // read keeps the old list.
        m_kategoriList = sql::selectRecords<Kategori>(
            db, QStringLiteral("SELECT * FROM kategori ORDER BY id_kategori DESC"));
        emit kategoriListChanged();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Kategori]",
                      QStringLiteral("Gagal memuat kategori: ") + errorText(error));
    }
    setLoading(false);
}

void KategoriController::addKategori(const QString& nama) {
    const QString trimmed = nama.trimmed();
    // A blank name such as "   " trims to empty: only a warning is shown and nothing is written.
    if (trimmed.isEmpty()) {
        notify::peringatan(m_registry, kNamaWajib);
        return;
    }
    try {
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The id is left to the database. is_synced 0 marks the new row as not yet sent to the
        // cloud.
        sql::insert(db, kTable,
                    {{QStringLiteral("nama_kategori"), trimmed},
                     {QStringLiteral("is_synced"), 0},
                     {QStringLiteral("created_at"), clock.nowIso()}});
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Kategori]",
                      QStringLiteral("Gagal menambahkan: ") + errorText(error));
        return;
    }
    // The list is re-read before the success toast, so the screen already shows the new row.
    fetchKategori();
    notify::sukses(m_registry, QStringLiteral("Kategori \"%1\" berhasil ditambahkan").arg(trimmed));
}

void KategoriController::updateKategori(qint64 idKategori, const QString& nama) {
    const QString trimmed = nama.trimmed();
    if (trimmed.isEmpty()) {
        notify::peringatan(m_registry, kNamaWajib);
        return;
    }
    try {
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Renaming also resets is_synced to 0, so the edited row is sent again.
        const int changed = sql::update(db, kTable,
                                        {{QStringLiteral("nama_kategori"), trimmed},
                                         {QStringLiteral("updated_at"), clock.nowIso()},
                                         {QStringLiteral("is_synced"), 0}},
                                        QStringLiteral("id_kategori = ?"), {idKategori});
        // Zero changed rows means no category has that id. Throwing sends that case through the
        // same "Gagal memperbarui: " toast as database errors.
        if (changed == 0)
            throw AppError(QStringLiteral("Kategori tidak ditemukan"));
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Kategori]",
                      QStringLiteral("Gagal memperbarui: ") + errorText(error));
        return;
    }
    fetchKategori();
    notify::sukses(m_registry, QStringLiteral("Kategori diperbarui"));
}

void KategoriController::deleteKategori(qint64 idKategori) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // The row is removed outright. Rows elsewhere that refer to this id are not touched here.
        sql::exec(db, QStringLiteral("DELETE FROM kategori WHERE id_kategori = ?"), {idKategori});
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Kategori]",
                      QStringLiteral("Gagal menghapus kategori: ") + errorText(error));
        return;
    }
    fetchKategori();
    notify::sukses(m_registry, QStringLiteral("Kategori berhasil dihapus"));
}
