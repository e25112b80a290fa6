/*
 * Keeps the member list and performs each insert, update and delete on `member` on the caller's
 * thread, reloading the list after every successful write and reporting the outcome with a toast.
 * addMember opens a transaction, takes the caller's code or builds one from the day's count
 * through _generateKodeMember, and inserts the trimmed fields with a creation time from the
 * registry's Clock. Every failure, validation included, is thrown inside the method and turned
 * into an error toast there.
 */
#include "core/controllers/member_controller.h"

#include "core/catalog/code_generator.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace {

const QString kTable = QStringLiteral("member");

} // namespace

MemberController::MemberController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void MemberController::onInit() {
    fetchMember();
}

void MemberController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void MemberController::fetchMember() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        m_memberList = sql::selectRecords<Member>(
            db, QStringLiteral("SELECT * FROM member ORDER BY id_member DESC"));
        emit memberListChanged();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Member]",
                      QStringLiteral("Gagal memuat member: ") + errorText(error));
    }
    setLoading(false);
}

// Counts by created_at but collects taken codes by kode_member prefix, so a hand-entered code that
// matches the day's pattern also blocks its number.
QString MemberController::_generateKodeMember(const QSqlDatabase& db, const QDate& today) const {
    // Every member whose created_at falls on this local day counts, whatever its origin.
    const auto counted = sql::selectOne(
        db, QStringLiteral("SELECT COUNT(*) as c FROM member WHERE created_at LIKE ?"),
        {today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('%')});
    // With no row the count is zero, so the first member of a day starts from number 1.
    const qint64 count = counted ? counted->value(QStringLiteral("c")).toLongLong() : 0;

    // A member deleted earlier the same day lowers the count below the highest number used, so
    // the counted number may be taken: skip to the next free one of the day.
    QSet<QString> taken;
    const QString prefix = CodeGenerator::memberCodePrefix(today);
    for (const sql::Row& row :
         sql::select(db, QStringLiteral("SELECT kode_member FROM member WHERE kode_member GLOB ?"),
                     {prefix + QLatin1Char('*')}))
        taken.insert(row.value(QStringLiteral("kode_member")).toString());
    const auto format = [&today](qint64 number) {
        return CodeGenerator::memberCode(today, number);
    };
    return format(CodeGenerator::firstFreeNumber(count + 1, taken, format));
}

void MemberController::addMember(const Member& member) {
    // Trimmed before the try so that the success toast shows the name as it was stored.
    const QString nama = member.nama.trimmed();
    try {
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama member wajib diisi"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Counting and inserting share one transaction, so the chosen number and the row that uses
        // it are written together.
        sql::Transaction transaction(db);

        QString kode = member.kode_member.value_or(QString()).trimmed();
        // A code of only spaces counts as none and gets a generated one.
        if (kode.isEmpty())
            kode = _generateKodeMember(db, clock.now().date());

        QVariantMap row = member.toMap();
        // The id is left to the database; any id the caller set is dropped.
        row.remove(QStringLiteral("id_member"));
        row.insert(QStringLiteral("kode_member"), kode);
        row.insert(QStringLiteral("nama"), nama);
        row.insert(QStringLiteral("alamat"), sql::trimmedText(member.alamat));
        row.insert(QStringLiteral("telepon"), sql::trimmedText(member.telepon));
        row.insert(QStringLiteral("created_at"), clock.nowIso());
        sql::insert(db, kTable, row);
        transaction.commit();
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Member]",
                      QStringLiteral("Gagal menambahkan member: ") + errorText(error));
        return;
    }
    fetchMember();
    notify::sukses(m_registry, QStringLiteral("Member \"%1\" berhasil ditambahkan").arg(nama));
}

void MemberController::updateMember(const Member& member) {
    try {
        const QString nama = member.nama.trimmed();
        if (nama.isEmpty())
            throw AppError(QStringLiteral("Nama member wajib diisi"));
        // An unsaved record has no id and cannot be matched to a row.
        if (!member.id_member)
            throw AppError(QStringLiteral("Member tidak ditemukan"));
        const Clock& clock = m_registry.get<Clock>();
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();

        // The code is fixed at creation: whatever the record carries, the stored one stays.
        const QVariantMap row{
            {QStringLiteral("nama"), nama},
            {QStringLiteral("alamat"), sql::trimmedText(member.alamat)},
            {QStringLiteral("telepon"), sql::trimmedText(member.telepon)},
            {QStringLiteral("updated_at"), clock.nowIso()},
            {QStringLiteral("is_synced"), 0},
        };
        // The row is also marked unsent (is_synced 0); zero changed rows means no member has that
        // id.
        if (sql::update(db, kTable, row, QStringLiteral("id_member = ?"), {*member.id_member}) == 0)
            throw AppError(QStringLiteral("Member tidak ditemukan"));
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Member]",
                      QStringLiteral("Gagal memperbarui member: ") + errorText(error));
        return;
    }
    fetchMember();
    notify::sukses(m_registry, QStringLiteral("Member diperbarui"));
}

void MemberController::deleteMember(qint64 idMember) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // An id with no row deletes nothing and still ends in the success toast.
        sql::exec(db, QStringLiteral("DELETE FROM member WHERE id_member = ?"), {idMember});
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Member]",
                      QStringLiteral("Gagal menghapus member: ") + errorText(error));
        return;
    }
    fetchMember();
    notify::sukses(m_registry, QStringLiteral("Member berhasil dihapus"));
}
