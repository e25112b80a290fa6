/*
 * Tests the automatic-backup settings section against a TestEnv with a fixed clock, a real
 * AutoBackupService and DatabaseRestore, and a scripted file chooser. Each test builds a fresh
 * environment in init(), and may save a config or move the clock before open() creates and shows
 * the section. The test then drives the widgets by object name through FindsWidgets and checks the
 * service's stored config, the notifier, the database or the dialogs that appear. cleanup()
 * destroys the section first and waits for any background backup to finish before the environment
 * goes away.
 */
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "core/platform/file_chooser.h"
#include "core/services/auto_backup_service.h"
#include "core/services/database_restore.h"
#include "gui/theme/theme.h"
#include "gui/views/setting/auto_backup_setting_section.h"
#include "gui/views/setting/restore_dialogs.h"
#include "gui/views/setting/setting_view.h"
#include "gui/views/setting/time_picker_dialog.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using Kind = Notifier::Kind;

namespace {

// Builds a local date-time from its parts, with seconds defaulting to zero, so data rows stay
// short.
QDateTime on(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Returns an enabled config with the given schedule. Fields not passed here, such as tables and
// format, keep AutoBackupConfig's defaults; weekday 1 is the Monday default the weekly test
// expects.
AutoBackupConfig schedule(const QString& frequency, int hour, int minute, int weekday = 1,
                          int dayOfMonth = 1) {
    AutoBackupConfig config;
    config.enabled = true;
    config.frequency = frequency;
    config.hour = hour;
    config.minute = minute;
    config.weekday = weekday;
    config.dayOfMonth = dayOfMonth;
    return config;
}

} // namespace

// Each private slot is one QtTest case; the _data slots supply rows to the slot of the same name
// without the suffix.
class TestAutoBackupSection final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nextBackupText_data();
    void nextBackupText();
    void lastRunLine_data();
    void lastRunLine();
    void switchOffHidesEverySelectorButKeepsTheButtons();
    void frequencyShowsItsOwnRow_data();
    void frequencyShowsItsOwnRow();
    void dayOfMonthAndFormatAreSavedAtOnce();
    void untickingTheOnlyTableKeepsIt();
    void tickingSettingTokoPutsItLast();
    void timePickerSavesHourAndMinuteOrNothing_data();
    void timePickerSavesHourAndMinuteOrNothing();
    void backupNowShowsTheSpinnerWhileItRuns();
    void restoreAsksFirstAndBatalChangesNothing();
    void restoreWithYaReplacesTheData();
    void checkOfALargeFileShowsItsProgress();
    void settingsPageHoldsTheSection();
    void pictures();

protected:
    // Every find<>() and waitForDialog() lookup searches under the open section, so a test must
    // call open() before using them.
    QObject* findRoot() const override { return m_section.get(); }

private:
    void open();
    AutoBackupService& service() { return *m_service; }
    QString writeBackupFile(const QByteArray& text);
    // A backup of `rows` categories: enough rows for the check to report its progress.
    QString writeLargeBackupFile(int rows);
    // Clicks "Restore dari Backup JSON" for a file of `rows` categories and keeps what the
    // window showed as the check ended (grabbing it into `picture` when given); ends at the
    // confirmation, answered with Batal.
    struct CheckSeen {
        QString dialog;
        QString title;
        int bar = -1;
    };
    CheckSeen runCheckOfLargeFile(int rows, const QString& picture = {});

    std::unique_ptr<TestEnv> m_env;
    AutoBackupService* m_service = nullptr;
    ScriptedFileChooser* m_chooser = nullptr;
    std::unique_ptr<AutoBackupSettingSection> m_section;
};

// Applies the theme once for the whole run, before any widget is built.
void TestAutoBackupSection::initTestCase() {
    Theme::apply(*qApp);
}

void TestAutoBackupSection::init() {
    m_env = std::make_unique<TestEnv>();
    // The clock is fixed at 14 Mar 2025 09:00. Expected texts such as "13j 0m lagi" and the
    // "_20250314_0900" safety-backup name depend on it.
    m_env->clock().set(on(2025, 3, 14, 9, 0));
    UserFolders folders;
    folders.platformDownloads = m_env->dir() + QStringLiteral("/Downloads");
    folders.documents = m_env->dir();
    QDir().mkpath(folders.platformDownloads);
    // Registers each service in the registry, which keeps ownership and returns a reference. The
    // section finds the service through that registry.
    m_service =
        &m_env->registry().put(std::make_unique<AutoBackupService>(m_env->registry(), folders));
    m_env->registry().put(std::make_unique<DatabaseRestore>(m_env->registry(), folders));
    // The chooser is registered under the FileChooser interface. The cast back to the scripted
    // type is sound because this exact object was just created, and it lets tests queue the next
    // file name.
    m_chooser = &static_cast<ScriptedFileChooser&>(
        m_env->registry().put<FileChooser>(std::make_unique<ScriptedFileChooser>()));
}

// The section is destroyed first so it stops reacting to the service. The wait covers a backup
// started by a test (for example "Backup Sekarang") that must end before the registry and database
// are torn down.
void TestAutoBackupSection::cleanup() {
    m_section.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), 20000);
    m_env.reset();
}

void TestAutoBackupSection::open() {
    // Built after each test's saveConfig or clock change, so the section reads that state when it
    // is constructed.
    m_section = std::make_unique<AutoBackupSettingSection>(m_env->registry());
    m_section->resize(600, 900);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section.get()));
}

// Every backup file has the same name, so each write replaces the previous one. The name is what
// the confirmation dialog and the success message show.
QString TestAutoBackupSection::writeBackupFile(const QByteArray& text) {
    const QString path = m_env->dir() + QStringLiteral("/backup_tarvo_pos_20250301_2200.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

QString TestAutoBackupSection::writeLargeBackupFile(int rows) {
    // A 5000-row file gives "[{..1..},\n{..2..},\n…]": only rows after the first get the ",\n"
    // separator, so the JSON stays valid.
    QByteArray text = R"({"backup_at": "2025-03-01T22:00:01.500000", "data": {"kategori": [)";
    for (int i = 1; i <= rows; ++i) {
        text += QStringLiteral(R"(%1{"id_kategori": %2, "nama_kategori": "Kategori %2"})")
                    .arg(i > 1 ? QStringLiteral(",\n") : QString())
                    .arg(i)
                    .toUtf8();
    }
    return writeBackupFile(text + "]}}");
}

TestAutoBackupSection::CheckSeen
TestAutoBackupSection::runCheckOfLargeFile(int rows, const QString& picture) {
    CheckSeen seen;
    open();
    m_chooser->setNextFileName(writeLargeBackupFile(rows));
    auto& restore = m_env->registry().get<DatabaseRestore>();
    // Connected before the click, so called before the window's own dialog hears of the end:
    // what the window shows at the last report.
    const auto seenAt = QObject::connect(
        &restore, &DatabaseRestore::checkingChanged, m_section.get(), [&seen, picture](bool on) {
            // Fires on each change of the checking state. Only the report with `on` false, the end
            // of the check, is recorded, and only if a RestoreProgressDialog is the modal widget
            // at that moment.
            auto* dialog = qobject_cast<RestoreProgressDialog*>(QApplication::activeModalWidget());
            if (on || !dialog)
                return;
            seen.dialog = dialog->objectName();
            seen.title = dialog->findChild<QLabel*>("dialogTitle")->text();
            seen.bar = dialog->bar()->value();
            if (!picture.isEmpty())
                grabTo(dialog->card(), picture);
        });
    QTest::mouseClick(find<QPushButton>("restoreJsonButton"), Qt::LeftButton);
    QDialog* confirm = waitForDialog("restoreConfirmDialog");
    QObject::disconnect(seenAt);
    if (confirm)
        confirm->reject();
    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000);
    return seen;
}

void TestAutoBackupSection::nextBackupText_data() {
    QTest::addColumn<AutoBackupConfig>("config");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    // The next run is 22:00 the same day. From 07:25 that is 14 hours 35 minutes.
    QTest::newRow("daily, in the morning") << schedule("daily", 22, 0) << on(2025, 3, 15, 7, 25)
                                           << "15 Mar 2025 pukul 22:00 (14j 35m lagi)";
    // At 22:30 today's slot has passed, so the run moves to the 15th: 23h 30m ahead.
    QTest::newRow("daily, 22:30:00 exactly") << schedule("daily", 22, 0) << on(2025, 3, 14, 22, 30)
                                             << "15 Mar 2025 pukul 22:00 (23j 30m lagi)";
    // 14 March 2025 is a Friday (weekday 5).
    QTest::newRow("weekly today, before the time")
        << schedule("weekly", 22, 0, 5) << on(2025, 3, 14, 21, 59, 30)
        << "14 Mar 2025 pukul 22:00 (0j 0m lagi)";
    // A slot equal to "now" counts as passed: the next run is the following Friday, shown as 168j
    // because hours are not rolled into days. The row above shows that 30 seconds left is shown as
    // 0m, so seconds are dropped.
    QTest::newRow("weekly today, the scheduled minute itself")
        << schedule("weekly", 22, 0, 5) << on(2025, 3, 14, 22, 0)
        << "21 Mar 2025 pukul 22:00 (168j 0m lagi)";
    // Friday 09:00 to Monday 08:15 is 72 hours minus 45 minutes, which is 71j 15m.
    QTest::newRow("weekly, Monday seen from a Friday")
        << schedule("weekly", 8, 15, 1) << on(2025, 3, 14, 9, 0)
        << "17 Mar 2025 pukul 08:15 (71j 15m lagi)";
    // The 5th has passed in March, so the next run is 5 April: 16 days, or 384 hours.
    QTest::newRow("monthly on the 5th, now the 20th")
        << schedule("monthly", 22, 0, 1, 5) << on(2025, 3, 20, 22, 0)
        << "05 Apr 2025 pukul 22:00 (384j 0m lagi)";
    // The 28th is still ahead in December: 8 days plus 5 minutes gives 192j 5m.
    QTest::newRow("monthly, later this month")
        << schedule("monthly", 6, 5, 1, 28) << on(2025, 12, 20, 6, 0)
        << "28 Dec 2025 pukul 06:05 (192j 5m lagi)";
}

void TestAutoBackupSection::nextBackupText() {
    QFETCH(AutoBackupConfig, config);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    // Calls the static text helper directly, with no widget, so "now" comes from the row rather
    // than the test clock.
    QCOMPARE(AutoBackupSettingSection::_nextBackupText(config, now), text);
}

void TestAutoBackupSection::lastRunLine_data() {
    QTest::addColumn<std::optional<QDateTime>>("lastRun");
    QTest::addColumn<QString>("text");
    QTest::newRow("never") << std::optional<QDateTime>() << "Belum pernah backup otomatis";
    QTest::newRow("once") << std::optional(on(2025, 3, 4, 7, 5))
                          << "Terakhir backup: 04 Mar 2025, 07:05";
}

void TestAutoBackupSection::lastRunLine() {
    QFETCH(std::optional<QDateTime>, lastRun);
    QFETCH(QString, text);
    QCOMPARE(AutoBackupSettingSection::lastRunText(lastRun), text);
}

// Starts from the default config, which is switched off.
void TestAutoBackupSection::switchOffHidesEverySelectorButKeepsTheButtons() {
    open();
    auto* schedule = find<QWidget>("autoBackupSchedule");
    auto* toggle = find<QCheckBox>("autoBackupSwitch");
    QVERIFY(!schedule->isVisible());
    QCOMPARE(find<QLabel>("autoBackupSwitchSubtitle")->text(),
             QStringLiteral("Backup otomatis nonaktif"));
    QCOMPARE(find<QLabel>("lastRunLabel")->text(), QStringLiteral("Belum pernah backup otomatis"));

    toggle->click();
    QVERIFY(service().config().enabled);
    QVERIFY(schedule->isVisible());
    QCOMPARE(find<QLabel>("autoBackupSwitchSubtitle")->text(),
             QStringLiteral("Backup berjalan otomatis"));
    // After switching on, the default schedule falls at 22:00 the same day, 13 hours after the
    // clock's 09:00.
    QCOMPARE(find<QLabel>("nextBackupLabel")->text(),
             QStringLiteral("14 Mar 2025 pukul 22:00 (13j 0m lagi)"));

    // Switching off hides only the schedule. The manual backup and restore buttons stay usable.
    toggle->click();
    QVERIFY(!service().config().enabled);
    QVERIFY(!schedule->isVisible());
    QVERIFY(find<QPushButton>("backupSekarangButton")->isVisible());
    QVERIFY(find<QPushButton>("restoreJsonButton")->isVisible());
    QCOMPARE(find<QPushButton>("restoreJsonButton")->text(),
             QStringLiteral("Restore dari Backup JSON"));
}

void TestAutoBackupSection::frequencyShowsItsOwnRow_data() {
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("weekdays");
    QTest::addColumn<bool>("dayOfMonth");
    QTest::newRow("Mingguan") << "frequency_weekly"
                              << "Mingguan" << true << false;
    QTest::newRow("Bulanan") << "frequency_monthly"
                             << "Bulanan" << false << true;
    QTest::newRow("Harian") << "frequency_daily"
                            << "Harian" << false << false;
}

void TestAutoBackupSection::frequencyShowsItsOwnRow() {
    QFETCH(QString, tile);
    QFETCH(QString, label);
    QFETCH(bool, weekdays);
    QFETCH(bool, dayOfMonth);
    // Starts from a monthly schedule, so the "Bulanan" row re-clicks the frequency already
    // selected, while the other rows change it.
    service().saveConfig(schedule("monthly", 22, 0));
    m_env->clock().set(on(2025, 3, 1, 9, 0));
    open();
    auto* button = find<QAbstractButton>(tile);
    QCOMPARE(button->text(), label);
    QTest::mouseClick(button, Qt::LeftButton);
    // Tile names are "frequency_" plus the stored value: mid(10) drops those 10 characters,
    // turning "frequency_weekly" into "weekly".
    QCOMPARE(service().config().frequency, tile.mid(10));
    QVERIFY(button->isChecked());
    QCOMPARE(find<QWidget>("weekdayRow")->isVisible(), weekdays);
    QCOMPARE(find<QWidget>("dayOfMonthRow")->isVisible(), dayOfMonth);
    if (weekdays) {
        // The stored weekday, Monday by default.
        QVERIFY(find<QAbstractButton>("weekday_1")->isChecked());
        QCOMPARE(find<QAbstractButton>("weekday_1")->text(), QStringLiteral("Sen"));
        // Weekday buttons act as one exclusive group: choosing 7 stores 7 and unchecks the
        // previous choice.
        QTest::mouseClick(find<QAbstractButton>("weekday_7"), Qt::LeftButton);
        QCOMPARE(service().config().weekday, 7);
        QVERIFY(!find<QAbstractButton>("weekday_1")->isChecked());
    }
}

void TestAutoBackupSection::dayOfMonthAndFormatAreSavedAtOnce() {
    service().saveConfig(schedule("monthly", 22, 0));
    m_env->clock().set(on(2025, 3, 1, 9, 0));
    open();
    auto* combo = find<QComboBox>("dayOfMonthCombo");
    // The day list stops at 28.
    QCOMPARE(combo->count(), 28);
    QCOMPARE(combo->itemText(27), QStringLiteral("Tanggal 28"));
    QCOMPARE(combo->currentText(), QStringLiteral("Tanggal 1"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the section's save handler. Index 14 maps to day 15.
    combo->setCurrentIndex(14);
    emit combo->activated(14);
    QCOMPARE(service().config().dayOfMonth, 15);

    // The format tile saves on click, as the day did, with no separate save step.
    QTest::mouseClick(find<QAbstractButton>("format_sql"), Qt::LeftButton);
    QCOMPARE(service().config().format, QStringLiteral("sql"));
    QVERIFY(find<QAbstractButton>("format_sql")->isChecked());
    QVERIFY(!find<QAbstractButton>("format_json")->isChecked());
    QCOMPARE(find<QAbstractButton>("format_csv")->text(), QStringLiteral("CSV\nBuka di Excel"));
}

void TestAutoBackupSection::untickingTheOnlyTableKeepsIt() {
    AutoBackupConfig config = schedule("daily", 22, 0);
    config.tables = {QStringLiteral("produk")};
    service().saveConfig(config);
    open();
    auto* chip = find<QAbstractButton>("table_produk");
    QVERIFY(chip->isChecked());
    // The stored preference is captured before the click so the test can prove nothing at all was
    // written, not just that the value in memory is unchanged.
    const QVariant stored = m_env->preferences().value(AutoBackupService::configKey());
    // Unticking the only selected table is refused: the chip springs back to checked.
    QTest::mouseClick(chip, Qt::LeftButton);
    QVERIFY(chip->isChecked());
    QCOMPARE(service().config().tables, QStringList{"produk"});
    QCOMPARE(m_env->preferences().value(AutoBackupService::configKey()), stored);
}

void TestAutoBackupSection::tickingSettingTokoPutsItLast() {
    AutoBackupConfig config = schedule("daily", 22, 0);
    config.tables = {QStringLiteral("setting"), QStringLiteral("produk")};
    service().saveConfig(config);
    open();
    // Unticking "setting" leaves ["produk"]; ticking "kategori" appends it, giving ["produk",
    // "kategori"].
    QTest::mouseClick(find<QAbstractButton>("table_setting"), Qt::LeftButton);
    QCOMPARE(service().config().tables, QStringList{"produk"});
    QTest::mouseClick(find<QAbstractButton>("table_kategori"), Qt::LeftButton);
    auto* settingChip = find<QAbstractButton>("table_setting");
    QCOMPARE(settingChip->text(), QStringLiteral("Setting Toko"));
    // Re-ticking "setting" places it after the tables ticked before it, not back at its first
    // position.
    QTest::mouseClick(settingChip, Qt::LeftButton);
    QCOMPARE(service().config().tables, (QStringList{"produk", "kategori", "setting"}));
}

void TestAutoBackupSection::timePickerSavesHourAndMinuteOrNothing_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Batal") << false;
}

void TestAutoBackupSection::timePickerSavesHourAndMinuteOrNothing() {
    QFETCH(bool, accept);
    service().saveConfig(schedule("daily", 22, 0));
    open();
    auto* field = find<QPushButton>("timePickerField");
    QCOMPARE(field->text(), QStringLiteral("22:00"));
    QTest::mouseClick(field, Qt::LeftButton);
    auto* dialog = qobject_cast<TimePickerDialog*>(waitForDialog("timePickerDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->time(), QTime(22, 0));
    QCOMPARE(dialog->timeEdit()->displayFormat(), QStringLiteral("HH:mm"));
    // The dialog starts at the saved 22:00. The new time is only stored if okButton is pressed.
    dialog->timeEdit()->setTime(QTime(7, 45));
    QTest::mouseClick(dialog->findChild<QPushButton*>(accept ? "okButton" : "batalButton"),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // With Batal the config and the field text keep 22:00.
    QCOMPARE(service().config().hour, accept ? 7 : 22);
    QCOMPARE(service().config().minute, accept ? 45 : 0);
    QCOMPARE(field->text(), accept ? QStringLiteral("07:45") : QStringLiteral("22:00"));
}

void TestAutoBackupSection::backupNowShowsTheSpinnerWhileItRuns() {
    open();
    auto* button = find<QPushButton>("backupSekarangButton");
    auto* text = find<QLabel>("backupSekarangText");
    QCOMPARE(text->text(), QStringLiteral("Backup Sekarang"));
    // The click starts the backup at once. The running state, disabled button, busy text and
    // progress widget are checked before any event loop runs.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(service().isRunning());
    QVERIFY(!button->isEnabled());
    QCOMPARE(text->text(), QStringLiteral("Sedang backup..."));
    QVERIFY(find<QWidget>("backupProgress")->isVisible());
    // Waits up to 20 s for the background run to end and re-enable the button.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
    QCOMPARE(text->text(), QStringLiteral("Backup Sekarang"));
    QCOMPARE(m_env->notifier().last().kind, Kind::Sukses);
    QVERIFY(m_env->notifier().lastMessage().startsWith(
        QStringLiteral("Backup berhasil disimpan ke:\n")));
    // The last-run time is 09:00 because the test clock never moves.
    QCOMPARE(find<QLabel>("lastRunLabel")->text(),
             QStringLiteral("Terakhir backup: 14 Mar 2025, 09:00"));
}

void TestAutoBackupSection::restoreAsksFirstAndBatalChangesNothing() {
    open();
    m_chooser->setNextFileName(
        writeBackupFile(R"({"backup_at": "2025-03-01T22:00:01.500000", "data": {}})"));
    QTest::mouseClick(find<QPushButton>("restoreJsonButton"), Qt::LeftButton);
    QDialog* dialog = waitForDialog("restoreConfirmDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(),
             QStringLiteral("Konfirmasi Restore"));
    QCOMPARE(dialog->findChild<QLabel*>("restoreFile")->text(),
             QStringLiteral("File: backup_tarvo_pos_20250301_2200.json"));
    QCOMPARE(dialog->findChild<QLabel*>("restoreDibuat")->text(),
             QStringLiteral("Dibuat: 2025-03-01T22:00:01.500000"));
    QCOMPARE(dialog->findChild<QLabel*>("restoreWarning")->text(),
             QStringLiteral("⚠️ Semua data lokal saat ini akan diganti dengan data dari file "
                            "backup ini. Proses ini tidak bisa dibatalkan."));
    // The safety-backup file name carries the clock's 14 Mar 2025 09:00.
    QVERIFY(dialog->findChild<QLabel*>("restoreSafetyBackup")
                ->text()
                .endsWith("backup_tarvo_pos_sebelum_restore_20250314_0900.json"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("batalButton"), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().isEmpty());
    // The setting table still has its one row, so nothing was replaced.
    QCOMPARE(sql::select(m_env->db(), "SELECT 1 FROM setting").size(), 1);
}

void TestAutoBackupSection::restoreWithYaReplacesTheData() {
    open();
    // This file has no "backup_at", so the confirmation leaves out the "Dibuat" line.
    m_chooser->setNextFileName(writeBackupFile(R"({"data": {"kategori": [
        {"id_kategori": 5, "nama_kategori": "Pulih"}]}})"));
    QTest::mouseClick(find<QPushButton>("restoreJsonButton"), Qt::LeftButton);
    QDialog* dialog = waitForDialog("restoreConfirmDialog");
    QVERIFY(dialog);
    QVERIFY(!dialog->findChild<QLabel*>("restoreDibuat"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("yaRestoreButton"), Qt::LeftButton);
    // The restore runs in the background; success is detected through the notifier within 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_env->notifier().last().kind == Kind::Sukses, 20000);
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Data berhasil direstore dari backup_tarvo_pos_20250301_2200.json"));
    QCOMPARE(sql::selectOne(m_env->db(), "SELECT nama_kategori FROM kategori")
                 ->value("nama_kategori")
                 .toString(),
             QStringLiteral("Pulih"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestAutoBackupSection::checkOfALargeFileShowsItsProgress() {
    // 5000 categories are enough for the check to report progress before the confirmation appears.
    const CheckSeen seen = runCheckOfLargeFile(5000);
    QVERIFY(!QApplication::activeModalWidget());
    // The check ran under its own dialog, whose bar followed it to the end.
    QCOMPARE(seen.dialog, QStringLiteral("restoreCheckDialog"));
    QCOMPARE(seen.title, QStringLiteral("Memeriksa file backup..."));
    QCOMPARE(seen.bar, 100);
    // The confirmation followed the check, and nothing was restored.
    QVERIFY(m_env->notifier().isEmpty());
    // The confirmation was answered with Batal inside runCheckOfLargeFile, so the kategori table
    // stays empty.
    QCOMPARE(sql::select(m_env->db(), "SELECT 1 FROM kategori").size(), 0);
}

void TestAutoBackupSection::settingsPageHoldsTheSection() {
    // SettingView is built from the registry, and the controller is registered before it is
    // constructed.
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    SettingView page(m_env->registry());
    QCOMPARE(page.backupSectionSlot()->count(), 1);
    auto* section =
        qobject_cast<AutoBackupSettingSection*>(page.backupSectionSlot()->itemAt(0)->widget());
    QVERIFY(section);
    QVERIFY(section->findChild<QPushButton*>("backupSekarangButton"));
}

void TestAutoBackupSection::pictures() {
    PICTURES_ONLY();
    // A weekly Friday schedule with one table removed, plus a recorded last run, so the picture
    // shows a filled-in section.
    AutoBackupConfig config = schedule("weekly", 22, 0, 5);
    config.tables.removeAll(QStringLiteral("pengeluaran"));
    service().saveConfig(config);
    m_env->preferences().setValue(AutoBackupService::lastRunKey(), "2025-03-13T22:00:04.000000");
    m_env->clock().set(on(2025, 3, 14, 9, 0));
    open();
    // Resizes to the section's preferred height so the grab holds all of its content.
    m_section->resize(600, m_section->sizeHint().height());
    QVERIFY(grabTo(m_section.get(), QStringLiteral("auto_backup_section.png")));

    QTest::mouseClick(find<QPushButton>("timePickerField"), Qt::LeftButton);
    auto* picker = qobject_cast<BarrierDialog*>(waitForDialog("timePickerDialog"));
    QVERIFY(picker);
    QVERIFY(grabTo(picker->card(), QStringLiteral("auto_backup_time_picker.png")));
    picker->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    m_chooser->setNextFileName(
        writeBackupFile(R"({"backup_at": "2025-03-01T22:00:01.500000", "data": {}})"));
    QTest::mouseClick(find<QPushButton>("restoreJsonButton"), Qt::LeftButton);
    auto* confirm = qobject_cast<BarrierDialog*>(waitForDialog("restoreConfirmDialog"));
    QVERIFY(confirm);
    QVERIFY(grabTo(confirm->card(), QStringLiteral("restore_confirm_dialog.png")));
    confirm->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QVERIFY(
        !runCheckOfLargeFile(5000, QStringLiteral("restore_check_dialog.png")).dialog.isEmpty());
}

QTEST_MAIN(TestAutoBackupSection)
#include "test_auto_backup_section.moc"
