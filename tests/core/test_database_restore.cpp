/*
 * Exercises restoring the shop database from a JSON backup, both through DatabaseRestore directly
 * and through the pick-and-confirm flow of pickAndRestoreJson. Each test gets a fresh TestEnv with
 * its clock pinned to kNow, a Downloads folder for safety backups and a ScriptedFileChooser in the
 * registry. The restorer is created on first use and registered there too. Most tests fill the
 * shop with fillShop and snapshot every backup table with shopRows, so a refused, failed or
 * declined restore must leave that snapshot unchanged. Asynchronous outcomes are wrapped by track
 * and polled until done, with a 20 second ceiling.
 */
#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "core/platform/file_chooser.h"
#include "core/services/database_restore.h"
#include "core/services/sync_service.h"
#include "core/utils/restore_helper.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Kind = Notifier::Kind;

namespace {

// Pinned time for every test: writeBackupOf names its files from it, and the expected safety
// backup names below carry its date and minute.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 30, 15));

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks both that the file opened and that every byte was written; a failure marks the running
// test failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A small shop with the values a backup must carry unchanged: a comma and a double quote,
// an apostrophe, a NULL, a real 0.0, text outside ASCII and the stored is_synced flags.
void fillShop(const QSqlDatabase& db) {
    sql::exec(db, "INSERT INTO kategori (id_kategori, nama_kategori, created_at, is_synced) "
                  "VALUES (3, 'Minuman', '2025-01-02T08:00:00.000000', 1)");
    // The product name is bound rather than written inline, so its double quote, comma and
    // non-ASCII letter reach the table exactly as given; the negative stok and is_synced 0 must
    // also survive the round trip.
    sql::exec(db,
              "INSERT INTO produk (id_produk, id_kategori, kode_produk, barcode, nama_produk, "
              "merk, harga_beli, diskon, harga_jual, stok, is_synced) VALUES (7, 3, 'P0007', "
              "NULL, ?, 'Aqua', 3000, 0, 4000, -2, 0)",
              {QStringLiteral("Air \"Segar\", 600ml Ø")});
    sql::exec(db, "INSERT INTO member (id_member, kode_member, nama, alamat, telepon) VALUES "
                  "(1, 'MBR-20250102-0001', 'O''Brien', 'Jl. Mawar\n No. 2', NULL)");
    sql::exec(db, "INSERT INTO penjualan (id_penjualan, total_item, total_harga, promo_nilai, "
                  "bayar, diterima, is_synced) VALUES (12, 2, 8000, 10.0, 10000, 8000, 1)");
    // setting already holds its seeded row, so this updates it; ppn_persen becomes the real 0.0
    // whose type the round trip checks.
    sql::exec(db, "UPDATE setting SET ppn_persen = 0.0, ppn_aktif = 0, telepon = '021'");
}

// Every row of the ten backup tables, in key order.
QList<sql::Rows> shopRows(const QSqlDatabase& db) {
    // ORDER BY 1 sorts on each table's first column, its key, so two databases holding the same
    // rows compare equal whatever order the rows were inserted in.
    QList<sql::Rows> tables;
    for (const QString& table : backup_format::restoreTables())
        tables << sql::select(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    return tables;
}

} // namespace

class TestDatabaseRestore final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTripBackupRestoreBackupGivesTheSameFile();
    void fileHoldingOnlyProdukLeavesTheOtherTablesEmpty();
    void textsLongerThanTheReadBufferComeBackWhole();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void constraintFailureChangesNothing();
    void safetyBackupHoldsTheDataBeforeTheRestore();
    void restoreReloadsTheStoreSettings();
    void restoreThroughTheSyncServiceReloadsThePages();

    void cancelledOrEmptyChoiceDoesNothing_data();
    void cancelledOrEmptyChoiceDoesNothing();
    void pickedFileRefusals_data();
    void pickedFileRefusals();
    void confirmationShowsTheFileItsTimeAndTheSafetyBackup_data();
    void confirmationShowsTheFileItsTimeAndTheSafetyBackup();
    void batalChangesNothing();
    void yaRestoresAndReports();
    void checkOfAFileReportsItsProgress();

private:
    DatabaseRestore& restorer();
    // Safety backups land here; init creates the folder so tests can assert that it stays empty.
    QString backupFolder() const { return m_env->dir() + QStringLiteral("/Downloads"); }
    QString writeBackupOf(TestEnv& env, const QString& folder);
    std::shared_ptr<TaskOutcome<void>> restoreText(const QByteArray& text);
    void pick(const QString& path);
    std::shared_ptr<TaskOutcome<void>> runPick(bool answer);

    // Gives the database, clock, notifier, folder and registry each test uses; built in init and
    // released in cleanup.
    std::unique_ptr<TestEnv> m_env;
    // Points into the registry; null until restorer() first runs in a test.
    DatabaseRestore* m_restore = nullptr;
    // Points into the registry; pick sets the file it hands out next.
    ScriptedFileChooser* m_chooser = nullptr;
    // Every confirmation prompt the scripted answer in runPick received, in order.
    QList<RestorePrompt> m_prompts;
};

void TestDatabaseRestore::init() {
    m_env = std::make_unique<TestEnv>();
    m_env->clock().set(kNow);
    QDir().mkpath(backupFolder());
    // The static_cast relies on put returning the ScriptedFileChooser that was just handed to it,
    // now registered as the FileChooser.
    m_chooser = &static_cast<ScriptedFileChooser&>(
        m_env->registry().put<FileChooser>(std::make_unique<ScriptedFileChooser>()));
    // Cleared because any earlier restorer belonged to the previous environment.
    m_restore = nullptr;
    m_prompts.clear();
}

void TestDatabaseRestore::cleanup() {
    m_env.reset();
}

// Creates the DatabaseRestore on the first call and returns that same one for the rest of the
// test.
DatabaseRestore& TestDatabaseRestore::restorer() {
    if (!m_restore) {
        UserFolders folders;
        // The expected safety backup paths in the tests are built from backupFolder(), so this is
        // where they must appear.
        folders.platformDownloads = backupFolder();
        folders.documents = m_env->dir();
        m_restore =
            &m_env->registry().put(std::make_unique<DatabaseRestore>(m_env->registry(), folders));
    }
    return *m_restore;
}

// Writes a JSON backup of every restore table of env, named from kNow, and returns its path; it
// serves both as restore input and as a reference for byte-for-byte comparison.
QString TestDatabaseRestore::writeBackupOf(TestEnv& env, const QString& folder) {
    BackupRequest request;
    request.tables = backup_format::restoreTables();
    request.at = kNow;
    request.folder = folder;
    request.fileName = backup_format::fileName(kNow, BackupFormat::Json);
    return backup_export::writeBackup(env.db(), request);
}

std::shared_ptr<TaskOutcome<void>> TestDatabaseRestore::restoreText(const QByteArray& text) {
    auto outcome = track(restorer().restoreDatabase(text));
    // QTRY macros return on failure, which only compiles in a void function, so the check sits in
    // a lambda; after a timeout the test is marked failed and the unfinished outcome is still
    // returned.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000); }();
    return outcome;
}

void TestDatabaseRestore::pick(const QString& path) {
    m_chooser->setNextFileName(path);
}

std::shared_ptr<TaskOutcome<void>> TestDatabaseRestore::runPick(bool answer) {
    // Registers the restorer before the flow starts, since pickAndRestoreJson receives only the
    // registry.
    restorer();
    auto outcome = track(pickAndRestoreJson(
        m_env->registry(), [this, answer](RestorePrompt prompt) -> QCoro::Task<bool> {
            m_prompts << prompt;
            co_return answer;
        }));
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000); }();
    return outcome;
}

void TestDatabaseRestore::roundTripBackupRestoreBackupGivesTheSameFile() {
    TestEnv source;
    fillShop(source.db());
    // The source is a separate database, so the restore target m_env starts from its own fresh
    // state.
    QTemporaryDir firstDir;
    const QString first = writeBackupOf(source, firstDir.path());

    // Index names and their SQL are read before the restore, and the same list must be back
    // afterwards.
    const QString indexQuery =
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    const auto indexes = sql::select(m_env->db(), indexQuery);
    // The spy is attached before restoreFile runs, so it catches the single reload request.
    QSignalSpy reload(&restorer(), &DatabaseRestore::reloadRequested);
    auto outcome = track(restorer().restoreFile(first));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000);
    QVERIFY(!outcome->error);
    QCOMPARE(reload.count(), 1);
    QCOMPARE(reload.first().first().toString(),
             QStringLiteral("Data berhasil direstore. Halaman akan dimuat ulang."));

    QTemporaryDir secondDir;
    const QString second = writeBackupOf(*m_env, secondDir.path());
    // Identical bytes across backup, restore and backup mean every value, type and row came
    // through, including the quoted name and the NULL barcode.
    QCOMPARE(contentOf(second), contentOf(first));
    QCOMPARE(shopRows(m_env->db()), shopRows(source.db()));
    // The secondary indexes, set aside during the restore, are all back.
    QVERIFY(indexes.size() > 10);
    QCOMPARE(sql::select(m_env->db(), indexQuery), indexes);
    // The real stays a real and the stored sync flags come back as they were.
    QCOMPARE(sql::selectOne(m_env->db(), "SELECT typeof(ppn_persen) AS t FROM setting")
                 ->value("t")
                 .toString(),
             QStringLiteral("real"));
    QCOMPARE(sql::selectOne(m_env->db(), "SELECT is_synced FROM produk")->value("is_synced"),
             QVariant(qlonglong(0)));
}

// A restore replaces all ten tables, so every table the file leaves out ends empty, setting
// included, instead of keeping the rows fillShop put there.
void TestDatabaseRestore::fileHoldingOnlyProdukLeavesTheOtherTablesEmpty() {
    fillShop(m_env->db());
    auto outcome = restoreText(R"({"data": {"produk": [{"id_produk": 40, "id_kategori": 1,
        "nama_produk": "Teh", "harga_beli": 1, "harga_jual": 2, "stok": 3, "is_synced": 1}]}})");
    QVERIFY(!outcome->error);
    const auto produk = sql::select(m_env->db(), "SELECT id_produk, nama_produk FROM produk");
    QCOMPARE(produk.size(), 1);
    QCOMPARE(produk.first().value("nama_produk").toString(), QStringLiteral("Teh"));
    for (const QString& table : backup_format::restoreTables()) {
        if (table != QLatin1String("produk"))
            QVERIFY2(sql::select(m_env->db(), "SELECT 1 FROM " + table).isEmpty(),
                     qPrintable(table));
    }
}

void TestDatabaseRestore::textsLongerThanTheReadBufferComeBackWhole() {
    // Keys and texts that straddle the reader's 256 KiB pieces, at every offset near the edge.
    QString name;
    // Each repetition is a two-byte UTF-8 letter plus a digit, 3 bytes, so one name is 210000
    // bytes and eight rows reach about 1.7 MB, crossing several 256 KiB boundaries at different
    // offsets.
    for (int i = 0; i < 70000; ++i)
        name += QStringLiteral("Ø%1").arg(i % 10);
    QByteArray rows;
    for (int i = 0; i < 8; ++i) {
        // Each name ends with its row digit and an escaped quote, so the escape sequence also
        // falls at varying offsets.
        rows += (i ? "," : "") + QByteArray("{\"id_kategori\": ") + QByteArray::number(i + 1) +
                ", \"nama_kategori\": \"" + name.toUtf8() + QByteArray::number(i) + "\\\"\"}";
    }
    auto outcome = restoreText("{\"data\": {\"kategori\": [" + rows + "]}}");
    QVERIFY(!outcome->error);
    const auto stored = sql::select(m_env->db(), "SELECT nama_kategori FROM kategori ORDER BY 1");
    QCOMPARE(stored.size(), 8);
    // The stored text must hold the escape turned into a plain double quote.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(stored.at(i).value("nama_kategori").toString(),
                 name + QString::number(i) + QLatin1Char('"'));
}

// Each row pairs a file text with the exact message of the AppError it must be refused with.
void TestDatabaseRestore::refusedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("Format backup tidak valid — ");
    // The first three rows fail to parse and share one message; the rest parse and are refused by
    // the format checks.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "File bukan JSON yang valid";
    QTest::newRow("cut short") << QByteArray(R"({"data": {"kategori": [)")
                               << "File bukan JSON yang valid";
    QTest::newRow("damage after the data")
        << QByteArray(R"({"data": {"kategori": []}, "x": tru})") << "File bukan JSON yang valid";
    QTest::newRow("no data") << QByteArray(R"({"backup_at": "2025-03-14T07:05:12.000000"})")
                             << "Format backup tidak valid — pastikan file dari Tarvo POS";
    QTest::newRow("data not an object") << QByteArray(R"({"data": [{"kategori": []}]})")
                                        << format + "\"data\" harus berupa objek berisi tabel";
    QTest::newRow("table not a list") << QByteArray(R"({"data": {"produk": {"id_produk": 1}}})")
                                      << format + "tabel produk harus berupa daftar baris";
    QTest::newRow("list of numbers") << QByteArray(R"({"data": {"member": [1, 2]}})")
                                     << format + "tabel member harus berupa daftar baris";
    // A key that is not a column is refused with the engine's wording, yet still before any safety
    // backup is written.
    QTest::newRow("unknown key")
        << QByteArray(
               R"({"data": {"kategori": [{"id_kategori": 9, "nama_kategori": "X", "warna": 1}]}})")
        << "table kategori has no column named warna";
    QTest::newRow("value that is an object")
        << QByteArray(R"({"data": {"kategori": [{"nama_kategori": {"a": 1}}]}})")
        << format + "nilai nama_kategori pada tabel kategori bukan teks, angka atau null";
    QTest::newRow("table twice") << QByteArray(R"({"data": {"kategori": [], "kategori": []}})")
                                 << format + "tabel kategori muncul lebih dari sekali";
    // Bytes that are not UTF-8 are reported at the 0-based offset of the opening quote of the
    // string that holds them, 41 here.
    QTest::newRow("not UTF-8")
        << QByteArray("{\"data\": {\"kategori\": [{\"nama_kategori\": \"\xff\xfe\"}]}}")
        << "File bukan teks UTF-8 yang valid (posisi 41)";
    // The bad byte opens the second piece of the read buffer (256 KiB).
    const QByteArray head = R"({"data": {"kategori": [{"nama_kategori": ")";
    // The reported position is still that string's opening quote, head.size() - 1, although the
    // bad byte is only read a whole piece later.
    QTest::newRow("not UTF-8 where a read piece begins")
        << head + QByteArray(256 * 1024 - head.size(), 'a') + "\xff\"}]}}"
        << QStringLiteral("File bukan teks UTF-8 yang valid (posisi %1)").arg(head.size() - 1);
}

void TestDatabaseRestore::refusedFileChangesNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    fillShop(m_env->db());
    const auto before = shopRows(m_env->db());
    QSignalSpy reload(&restorer(), &DatabaseRestore::reloadRequested);
    auto outcome = restoreText(text);
    const auto error = outcome->errorAs<AppError>();
    QVERIFY(error);
    QCOMPARE(error->message(), message);
    QCOMPARE(shopRows(m_env->db()), before);
    QCOMPARE(reload.count(), 0);
    // Refused before the safety backup: nothing was written.
    QVERIFY(QDir(backupFolder()).entryList(QDir::Files).isEmpty());
    // A refusal must also clear the restoring state, so a later restore can start.
    QVERIFY(!restorer().isRestoring());
}

// The row passes the format checks, but its insert breaks the NOT NULL rule on nama_kategori; the
// engine message passes through, and the unchanged rows show everything done before the failing
// insert was undone.
void TestDatabaseRestore::constraintFailureChangesNothing() {
    fillShop(m_env->db());
    const auto before = shopRows(m_env->db());
    auto outcome = restoreText(R"({"data": {"kategori": [{"id_kategori": 1}]}})");
    const auto error = outcome->errorAs<AppError>();
    QVERIFY(error);
    QVERIFY2(error->message().contains("NOT NULL constraint failed: kategori.nama_kategori"),
             qPrintable(error->message()));
    QCOMPARE(shopRows(m_env->db()), before);
}

// An empty data object restores nothing, yet the safety backup taken first must equal a regular
// backup of the same rows.
void TestDatabaseRestore::safetyBackupHoldsTheDataBeforeTheRestore() {
    fillShop(m_env->db());
    QTemporaryDir dir;
    const QString before = writeBackupOf(*m_env, dir.path());
    auto outcome = restoreText(R"({"data": {}})");
    QVERIFY(!outcome->error);
    const QString safety =
        backupFolder() + QStringLiteral("/backup_tarvo_pos_sebelum_restore_20250314_0930.json");
    QCOMPARE(contentOf(safety), contentOf(before));
    QCOMPARE(restorer().safetyBackupPath(), QDir::toNativeSeparators(safety));
    QVERIFY(sql::select(m_env->db(), "SELECT 1 FROM kategori").isEmpty());

    // Restoring that safety backup in the same minute does not overwrite it before it is read.
    QCOMPARE(restorer().safetyBackupPath(safety),
             QDir::toNativeSeparators(backupFolder() +
                                      "/backup_tarvo_pos_sebelum_restore_20250314_0930_2.json"));
    // The safety file is read as the restore source while the next safety backup goes to the _2
    // name, and the original rows come back.
    auto back = track(restorer().restoreFile(safety));
    QTRY_VERIFY_WITH_TIMEOUT(back->done, 20000);
    QVERIFY(!back->error);
    QCOMPARE(sql::selectOne(m_env->db(), "SELECT nama FROM member")->value("nama").toString(),
             QStringLiteral("O'Brien"));
}

// SettingController is registered before the restorer exists; after the restore its setting shows
// the restored company name, so it was reloaded.
void TestDatabaseRestore::restoreReloadsTheStoreSettings() {
    auto& settings = m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    auto outcome = restoreText(
        R"({"data": {"setting": [{"id_setting": 1, "nama_perusahaan": "Toko Pulih"}]}})");
    QVERIFY(!outcome->error);
    QCOMPARE(settings.setting().nama_perusahaan, QStringLiteral("Toko Pulih"));
}

void TestDatabaseRestore::restoreThroughTheSyncServiceReloadsThePages() {
    // SyncService::restoreDatabase must reach this restorer and re-emit its reload request with
    // the same message.
    restorer();
    auto& sync = m_env->registry().put(std::make_unique<SyncService>(m_env->registry()));
    auto& produk = m_env->registry().put(std::make_unique<ProdukController>(m_env->registry()));
    QSignalSpy reload(&sync, &SyncService::reloadRequested);
    auto outcome = track(sync.restoreDatabase(R"({"data": {"produk": [{"id_produk": 40,
        "id_kategori": 1, "nama_produk": "Teh", "harga_beli": 1, "harga_jual": 2, "stok": 3}]}})"));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000);
    QVERIFY(!outcome->error);
    QCOMPARE(reload.count(), 1);
    QCOMPARE(reload.first().first().toString(),
             QStringLiteral("Data berhasil direstore. Halaman akan dimuat ulang."));
    // QTRY because the product list is reloaded after the outcome is done; one product means it
    // read the restored table.
    QTRY_COMPARE(produk.produkList().size(), 1);
}

void TestDatabaseRestore::cancelledOrEmptyChoiceDoesNothing_data() {
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("chooser cancelled") << false;
    QTest::newRow("empty file") << true;
}

void TestDatabaseRestore::cancelledOrEmptyChoiceDoesNothing() {
    QFETCH(bool, emptyFile);
    fillShop(m_env->db());
    const auto before = shopRows(m_env->db());
    // Without this branch pick is never called, so the chooser has no file to hand out.
    if (emptyFile) {
        const QString path = m_env->dir() + "/kosong.json";
        writeFile(path, {});
        pick(path);
    }
    // A yes would restore if a prompt were shown; no prompt, no toast and unchanged rows show the
    // flow stopped before asking.
    runPick(true);
    QVERIFY(m_prompts.isEmpty());
    QVERIFY(m_env->notifier().isEmpty());
    QCOMPARE(shopRows(m_env->db()), before);
}

// Refusals found after the pick but before the prompt, each shown as one error toast: parse and
// format refusals keep their plain text, while the column and UTF-8 ones carry the Restore gagal
// prefix.
void TestDatabaseRestore::pickedFileRefusals_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("toast");
    QTest::newRow("not JSON") << QByteArray("bukan json") << "File bukan JSON yang valid";
    QTest::newRow("a JSON text, not an object")
        << QByteArray(R"("data")") << "File bukan JSON yang valid";
    QTest::newRow("no data") << QByteArray(R"({"produk": []})")
                             << "Format backup tidak valid — pastikan file dari Tarvo POS";
    QTest::newRow("unknown key") << QByteArray(
                                        R"({"data": {"produk": [{"id_produk": 1, "harga": 5}]}})")
                                 << "Restore gagal: table produk has no column named harga";
    // Position 26 is the opening quote of the backup_at string that holds the broken byte.
    QTest::newRow("not UTF-8") << QByteArray("{\"data\": {}, \"backup_at\": \"\xc3\"}")
                               << "Restore gagal: File bukan teks UTF-8 yang valid (posisi 26)";
}

void TestDatabaseRestore::pickedFileRefusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, toast);
    fillShop(m_env->db());
    const auto before = shopRows(m_env->db());
    const QString path = m_env->dir() + "/pilihan.json";
    writeFile(path, text);
    pick(path);
    runPick(true);
    QVERIFY(m_prompts.isEmpty());
    QCOMPARE(m_env->notifier().entries().size(), 1);
    QCOMPARE(m_env->notifier().last().kind, Kind::Error);
    QCOMPARE(m_env->notifier().lastMessage(), toast);
    QCOMPARE(shopRows(m_env->db()), before);
}

// The prompt carries backup_at exactly as written, fraction digits included, and an empty optional
// when the file has none.
void TestDatabaseRestore::confirmationShowsTheFileItsTimeAndTheSafetyBackup_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<QString>>("backupAt");
    QTest::newRow("with backup_at")
        << QByteArray(R"({"backup_at": "2025-03-14T07:05:12.345678", "data": {}})")
        << std::optional<QString>("2025-03-14T07:05:12.345678");
    QTest::newRow("without backup_at") << QByteArray(R"({"data": {}})") << std::optional<QString>();
}

void TestDatabaseRestore::confirmationShowsTheFileItsTimeAndTheSafetyBackup() {
    QFETCH(QByteArray, text);
    QFETCH(std::optional<QString>, backupAt);
    const QString path = m_env->dir() + "/backup_tarvo_pos_20250301_2200.json";
    writeFile(path, text);
    pick(path);
    // Answering no stops the flow after the prompt, so only the prompt's contents are checked.
    runPick(false);
    QCOMPARE(m_prompts.size(), 1);
    QCOMPARE(m_prompts.first().fileName, QStringLiteral("backup_tarvo_pos_20250301_2200.json"));
    QCOMPARE(m_prompts.first().backupAt, backupAt);
    // The prompt shows the safety backup path in native separators before any file is written.
    QCOMPARE(m_prompts.first().safetyBackupPath,
             QDir::toNativeSeparators(backupFolder() +
                                      "/backup_tarvo_pos_sebelum_restore_20250314_0930.json"));
}

// Declining must change no rows, show no toast and leave the safety folder empty, so the safety
// backup is written only after a yes.
void TestDatabaseRestore::batalChangesNothing() {
    fillShop(m_env->db());
    const auto before = shopRows(m_env->db());
    const QString path = m_env->dir() + "/b.json";
    writeFile(path, R"({"data": {}})");
    pick(path);
    runPick(false);
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY(m_env->notifier().isEmpty());
    QCOMPARE(shopRows(m_env->db()), before);
    QVERIFY(QDir(backupFolder()).entryList(QDir::Files).isEmpty());
}

void TestDatabaseRestore::yaRestoresAndReports() {
    TestEnv source;
    fillShop(source.db());
    // Written into the environment's folder and named from kNow, which is the file name the
    // success toast must show.
    const QString path = writeBackupOf(source, m_env->dir());
    pick(path);
    QSignalSpy reload(&restorer(), &DatabaseRestore::reloadRequested);
    runPick(true);
    QCOMPARE(m_prompts.size(), 1);
    // backup_at is kNow as writeBackupOf stores it, with six fraction digits.
    QCOMPARE(m_prompts.first().backupAt, std::optional<QString>("2025-03-14T09:30:15.000000"));
    const auto& toasts = m_env->notifier().entries();
    // Exactly an Info toast while restoring and a Sukses toast naming the file, nothing else.
    QCOMPARE(toasts.size(), 2);
    QCOMPARE(toasts.at(0).kind, Kind::Info);
    QCOMPARE(toasts.at(0).message, QStringLiteral("Sedang merestore data..."));
    QCOMPARE(toasts.at(1).kind, Kind::Sukses);
    QCOMPARE(toasts.at(1).message,
             QStringLiteral("Data berhasil direstore dari backup_tarvo_pos_20250314_0930.json"));
    QCOMPARE(reload.count(), 1);
    QCOMPARE(shopRows(m_env->db()), shopRows(source.db()));
    // The prompt's path is in native form; converting it back lets QFile find the safety backup
    // that was actually written.
    QVERIFY(QFile::exists(QDir::fromNativeSeparators(m_prompts.first().safetyBackupPath)));
}

QTEST_GUILESS_MAIN(TestDatabaseRestore)

void TestDatabaseRestore::checkOfAFileReportsItsProgress() {
    // 5000 rows give two progress reports, at rows 2048 and 4096, before the walk ends at row
    // 5000.
    QByteArray text = R"({"data": {"kategori": [)";
    for (int i = 1; i <= 5000; ++i)
        text += (i > 1 ? "," : "") + QByteArray(R"({"id_kategori": )") + QByteArray::number(i) +
                R"(, "nama_kategori": "K"})";
    const QString path = backupFolder() + QStringLiteral("/besar.json");
    writeFile(path, text + "]}}");
    // The walk reports the bytes read as it goes.
    QList<qint64> read;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // checkBackup is called directly with the live schema's columns and a callback that records
    // each byte count.
    database_restore::checkBackup(file, database_restore::tableColumns(m_env->db()),
                                  [&read](qint64 bytes) { read << bytes; });
    QCOMPARE(read.size(), 2); // every 2048 rows
    // Both reports come mid-file, after some bytes and before the last one.
    QVERIFY(read.first() > 0 && read.last() < file.size());
    QVERIFY(read.first() < read.last());

    // On the pool, the same reports reach the window's thread as percents while the check runs
    // (when the pool is quicker than the window, the end may overtake them), then 100.
    QSignalSpy checking(&restorer(), &DatabaseRestore::checkingChanged);
    QSignalSpy progress(&restorer(), &DatabaseRestore::checkProgressChanged);
    auto outcome = track(restorer().checkFile(path));
    // The checking flag is already set when checkFile returns, before the pool has finished.
    QVERIFY(restorer().isChecking());
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000);
    QVERIFY(!outcome->error);
    QVERIFY(!restorer().isChecking());
    QCOMPARE(checking.count(), 2);
    QCOMPARE(checking.at(0).first().toBool(), true);
    QCOMPARE(checking.at(1).first().toBool(), false);
    QList<int> percents;
    for (const auto& call : progress)
        percents << call.first().toInt();
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    // Gives any progress signal still queued from the pool time to arrive and be counted.
    QTest::qWait(50);
    QCOMPARE(progress.count(), percents.size()); // nothing stale after the end
    QCOMPARE(restorer().checkProgress(), 100);

    // A refused file ends the check too.
    writeFile(path, "{\"data\": [1]}");
    checking.clear();
    auto refused = track(restorer().checkFile(path));
    QTRY_VERIFY_WITH_TIMEOUT(refused->done, 20000);
    QVERIFY(refused->errorAs<RestoreRefused>());
    // A refused check still emits true then false, so the checking state does not stick.
    QCOMPARE(checking.count(), 2);
    QVERIFY(!restorer().isChecking());
}

#include "test_database_restore.moc"
