/*
 * Keeps one Setting record in memory in step with the first row of the `setting` table. load reads
 * that row, on init and on demand, and replaces the record only when a row exists. save writes the
 * caller's record, inserting on an empty table and otherwise updating the first row, and then
 * makes it current. Both take the connection from the registry's DatabaseHelper; load brackets its
 * work with isLoading, and save reports by toast.
 */
#include "core/controllers/setting_controller.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QDebug>

SettingController::SettingController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void SettingController::onInit() {
    load();
}

void SettingController::setLoading(bool loading) {
    // Emits only on a real change, so load's true/false pair gives two signals at most.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SettingController::load() {
    setLoading(true);
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        const auto row = sql::selectOne(db, QStringLiteral("SELECT * FROM setting LIMIT 1"));
        // An empty table leaves the current record as it is and emits no settingChanged.
        if (row) {
            m_setting = Setting::fromMap(*row);
            emit settingChanged();
        }
    } catch (const std::exception& error) {
        // Only logged, with no toast; the setLoading(false) after the catch still clears
        // isLoading.
        qDebug().noquote() << "[Setting] load failed:" << errorText(error);
    }
    setLoading(false);
}

bool SettingController::save(const Setting& setting) {
    // A copy, so that the id assigned on insert ends up in the record made current below.
    Setting stored = setting;
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        const auto row =
            sql::selectOne(db, QStringLiteral("SELECT id_setting FROM setting LIMIT 1"));
        if (!row) {
            QVariantMap values = stored.toMap();
            // The key is left to the database; sql::insert returns the new id, which becomes
            // stored.id_setting.
            values.remove(QStringLiteral("id_setting"));
            stored.id_setting = sql::insert(db, QStringLiteral("setting"), values);
        } else {
            // A record made before the row was loaded has no id; it still updates the one row
            // rather than trying to blank its key.
            const qint64 rowId = row->value(QStringLiteral("id_setting")).toLongLong();
            if (!stored.id_setting)
                stored.id_setting = rowId;
            // The row is addressed by the id just read, so the first row is the one written
            // whatever id the record carries.
            sql::update(db, QStringLiteral("setting"), stored.toMap(),
                        QStringLiteral("id_setting = ?"), {rowId});
        }
    } catch (const std::exception& error) {
        notify::error(m_registry, "[Setting]",
                      QStringLiteral("Gagal menyimpan pengaturan: ") + errorText(error));
        return false;
    }
    // The record and settingChanged change only after a successful write; a failure returns false
    // above with the old record kept.
    m_setting = stored;
    emit settingChanged();
    notify::sukses(m_registry, QStringLiteral("Pengaturan berhasil disimpan"));
    return true;
}
