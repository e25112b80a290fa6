/*
 * Builds the automatic-backup card on the settings page and keeps it in step with
 * AutoBackupService: every widget writes through save(), which merges one change into the
 * service's current config, and the service's change signals call refresh(), which redraws the
 * whole card from the config, the last run and the running state. Setting a widget from refresh()
 * never saves again, because the switch is signal-blocked and the tiles, chips and combo only
 * react to user clicks or activation. The schedule part is hidden while backup is off, and only
 * the weekday or day-of-month row that fits the chosen frequency is shown. The next-backup line is
 * computed from the config and the current time, taken from a registered Clock when there is one.
 */
#include "gui/views/setting/auto_backup_setting_section.h"

#include "core/backup/backup_format.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "core/services/auto_backup_service.h"
#include "gui/theme/theme.h"
#include "gui/views/setting/restore_dialogs.h"
#include "gui/views/setting/time_picker_dialog.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/dialog_answer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Colour of the info symbol in the amber note box.
const QColor kAmber(0xB2, 0x6A, 0x00);

// One tile of the format chooser: `name` is the value stored in the config and matched in
// refresh(), `label` and `hint` are the tile's two text lines, and `color` tints the tile while it
// is checked.
struct FormatLook {
    QString name;
    QString label;
    QString hint;
    QColor color;
};

// Built once on first use; the list order is the left-to-right order of the format tiles.
const QList<FormatLook>& formatLooks() {
    static const QList<FormatLook> looks = {
        {QStringLiteral("json"), QStringLiteral("JSON"), QStringLiteral("Bisa di-restore"),
         QColor(0x2E, 0x7D, 0x32)},
        {QStringLiteral("csv"), QStringLiteral("CSV"), QStringLiteral("Buka di Excel"),
         QColor(0x15, 0x65, 0xC0)},
        {QStringLiteral("sql"), QStringLiteral("SQL"), QStringLiteral("Import ke DB"),
         QColor(0x6A, 0x1B, 0x9A)}};
    return looks;
}

// Pairs of config table name and chip text. The first of each pair is what config.tables holds,
// and the list order fixes each chip's grid cell, four to a row.
const QList<QPair<QString, QString>>& tableLabels() {
    static const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("kategori"), QStringLiteral("Kategori")},
        {QStringLiteral("produk"), QStringLiteral("Produk")},
        {QStringLiteral("member"), QStringLiteral("Member")},
        {QStringLiteral("supplier"), QStringLiteral("Supplier")},
        {QStringLiteral("penjualan"), QStringLiteral("Penjualan")},
        {QStringLiteral("penjualan_detail"), QStringLiteral("Detail Penjualan")},
        {QStringLiteral("pembelian"), QStringLiteral("Pembelian")},
        {QStringLiteral("pembelian_detail"), QStringLiteral("Detail Pembelian")},
        {QStringLiteral("pengeluaran"), QStringLiteral("Pengeluaran")},
        {QStringLiteral("setting"), QStringLiteral("Setting Toko")}};
    return labels;
}

// Bold heading over one group of controls in the schedule.
QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionLabel"));
    label->setFont(Theme::font(13, QFont::Bold));
    label->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceStrong;")));
    return label;
}

// A label that shows a named theme icon as a pixmap and is fixed to exactly `size` pixels square.
QLabel* symbol(const QString& icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Theme::namedIcon(icon, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// A tinted box with a symbol on the left; the caller fills the row after it.
QHBoxLayout* noteBox(QWidget* parent, const QString& name, const QString& colours,
                     const QString& icon, const QColor& iconColor, QVBoxLayout* into) {
    // The style sheet selects by object name (QFrame#name), so the colours and rounded border
    // apply to the frame only and do not spread to the labels inside it. The caller reaches the
    // frame again through row->parentWidget().
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { %2 border-radius: 8px; }").arg(name, colours));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(symbol(icon, iconColor, 20, box), 0, Qt::AlignTop);
    into->addWidget(box);
    return row;
}

// Small grey text (the last run, the switch's subtitle).
QLabel* smallNote(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(Theme::font(12, QFont::Normal));
    label->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    return label;
}

// Zero-pads to two digits, e.g. 7 becomes "07" and 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The month abbreviations of the formatter's default locale.
QString formatDate(const QDateTime& at, const QString& pattern) {
    // QLocale::c() gives English month abbreviations whatever the system locale is.
    return QLocale::c().toString(at, pattern);
}

} // namespace

// The service reference is looked up once here and used by every handler, so it must outlive this
// section.
AutoBackupSettingSection::AutoBackupSettingSection(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_service(registry.get<AutoBackupService>()) {
    setObjectName(QStringLiteral("autoBackupSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("autoBackupCard"));
    outer->addWidget(card);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    titleRow->addWidget(symbol(QStringLiteral("backup_symbol"), Theme::seed(), 24, card));
    auto* title = new QLabel(QStringLiteral("Backup Otomatis"), card);
    title->setObjectName(QStringLiteral("autoBackupTitle"));
    title->setProperty("role", QStringLiteral("heading"));
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    m_lastRun = smallNote(QString(), QStringLiteral("lastRunLabel"), card);
    layout->addWidget(m_lastRun);

    QHBoxLayout* noteRow =
        noteBox(card, QStringLiteral("autoBackupNote"),
                QStringLiteral("background: #FFF8E1; border: 1px solid #FFE082;"),
                QStringLiteral("info_symbol"), kAmber, layout);
    // The layout's parent widget is the tinted frame, so the note text becomes a child of that
    // frame.
    QWidget* note = noteRow->parentWidget();
    auto* noteText = new QLabel(
        QStringLiteral("Backup otomatis hanya berjalan saat aplikasi terbuka — ini keterbatasan "
                       "sistem operasi. Namun jika jadwal backup terlewat (app ditutup), backup "
                       "akan langsung dijalankan saat app dibuka kembali."),
        note);
    noteText->setObjectName(QStringLiteral("autoBackupNoteText"));
    noteText->setWordWrap(true);
    noteText->setFont(Theme::font(12, QFont::Normal));
    noteText->setStyleSheet(
        QStringLiteral("color: #6D4C00; background: transparent; border: none;"));
    noteRow->addWidget(noteText, 1);

    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(Theme::css(QStringLiteral("color: @divider;")));
    layout->addWidget(divider);

    auto* switchRow = new QHBoxLayout();
    auto* switchTexts = new QVBoxLayout();
    switchTexts->setSpacing(2);
    auto* switchTitle = new QLabel(QStringLiteral("Aktifkan Backup Otomatis"), card);
    switchTitle->setFont(Theme::font(14, QFont::DemiBold));
    switchTexts->addWidget(switchTitle);
    m_switchSubtitle = smallNote(QString(), QStringLiteral("autoBackupSwitchSubtitle"), card);
    switchTexts->addWidget(m_switchSubtitle);
    switchRow->addLayout(switchTexts, 1);
    m_switch = new QCheckBox(card);
    m_switch->setObjectName(QStringLiteral("autoBackupSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Aktifkan Backup Otomatis"));
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setStyleSheet(Theme::css(
        QStringLiteral("QCheckBox::indicator { width: 40px; height: 22px; border-radius: 11px; "
                       "background: @outlineVariant; image: none; } "
                       "QCheckBox::indicator:checked { background: @seed; }")));
    switchRow->addWidget(m_switch);
    layout->addLayout(switchRow);
    // Saving only on a real difference; refresh() sets the switch under a QSignalBlocker, so this
    // lambda runs for user toggles.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_service.config().enabled)
            save({.enabled = on});
    });

    // The schedule is built before the first refresh() because refresh() reads all of its tiles,
    // rows and fields.
    m_schedule = buildSchedule();
    layout->addWidget(m_schedule);
    layout->addSpacing(6);

    m_backupNow = new QPushButton(card);
    m_backupNow->setObjectName(QStringLiteral("backupSekarangButton"));
    m_backupNow->setAccessibleName(QStringLiteral("Backup Sekarang"));
    m_backupNow->setCursor(Qt::PointingHandCursor);
    m_backupNow->setMinimumHeight(42);
    Theme::setPrimary(m_backupNow);
    // A layout inside the button centres the symbol, spinner and text as one group; refresh()
    // swaps the symbol for the spinner while a backup runs.
    auto* nowRow = new QHBoxLayout(m_backupNow);
    nowRow->setContentsMargins(12, 0, 12, 0);
    nowRow->addStretch(1);
    nowRow->addWidget(symbol(QStringLiteral("backup_symbol"), Qt::white, 18, m_backupNow));
    m_backupSpinner = new BusySpinner(16, m_backupNow);
    m_backupSpinner->setColor(Qt::white);
    nowRow->addWidget(m_backupSpinner);
    m_backupNowText = new QLabel(m_backupNow);
    m_backupNowText->setObjectName(QStringLiteral("backupSekarangText"));
    m_backupNowText->setStyleSheet(
        QStringLiteral("color: white; background: transparent; font-weight: 600;"));
    nowRow->addWidget(m_backupNowText);
    nowRow->addStretch(1);
    // Every child passes mouse events through, so a click anywhere on the button still reaches the
    // QPushButton and emits clicked.
    for (QWidget* child : m_backupNow->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_backupNow);
    // The button is disabled by refresh() while the service reports it is running, so a second run
    // cannot be started from here meanwhile.
    connect(m_backupNow, &QPushButton::clicked, this, [this] { m_service.runBackup(false); });

    m_progress = new QProgressBar(card);
    m_progress->setObjectName(QStringLiteral("backupProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    layout->addWidget(m_progress);

    m_restore = new QPushButton(QStringLiteral("Restore dari Backup JSON"), card);
    m_restore->setObjectName(QStringLiteral("restoreJsonButton"));
    m_restore->setIcon(Theme::namedIcon(QStringLiteral("restore"), QColor(0xEF, 0x6C, 0x00), 18));
    m_restore->setCursor(Qt::PointingHandCursor);
    m_restore->setMinimumHeight(42);
    layout->addWidget(m_restore);
    connect(m_restore, &QPushButton::clicked, this, &AutoBackupSettingSection::restoreFromJson);

    // Any change to the config, the last run time or the running state redraws the whole card.
    connect(&m_service, &AutoBackupService::configChanged, this,
            &AutoBackupSettingSection::refresh);
    connect(&m_service, &AutoBackupService::lastRunChanged, this,
            &AutoBackupSettingSection::refresh);
    connect(&m_service, &AutoBackupService::isRunningChanged, this,
            &AutoBackupSettingSection::refresh);
    // Counts are scaled down by 1000 to stay within int. The maximum is kept at least 1 because a
    // 0..0 range makes QProgressBar show a busy animation. Example: 2,500,000 rows in total and
    // 1,200,000 done give range 0..2500 and value 1200; 500 rows give range 0..1 and value 0.
    connect(&m_service, &AutoBackupService::progressChanged, this, [this] {
        const BackupProgress progress = m_service.progress();
        m_progress->setRange(0, int(std::max<qint64>(1, progress.rowsTotal / 1000)));
        m_progress->setValue(int(progress.rowsDone / 1000));
    });
    // Fills every widget from the current config before the first signal arrives.
    refresh();
}

// Makes one checkable tile per (value, label) pair, names it namePrefix+value and stores it in
// `tiles` under its value. A non-empty iconPrefix only makes tiles taller with the text under an
// icon; the icons themselves are set in refresh(). The tiles are not grouped as exclusive, so
// refresh() is what keeps exactly the configured one checked.
QWidget* AutoBackupSettingSection::tileRow(const QList<QPair<QString, QString>>& choices,
                                           const QString& namePrefix,
                                           QMap<QString, QAbstractButton*>& tiles,
                                           const QString& iconPrefix) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto& [value, label] : choices) {
        auto* tile = new QToolButton(row);
        tile->setObjectName(namePrefix + value);
        tile->setText(label);
        tile->setAccessibleName(label);
        tile->setCheckable(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setMinimumHeight(iconPrefix.isEmpty() ? 36 : 62);
        if (!iconPrefix.isEmpty()) {
            tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tile->setIconSize(QSize(22, 22));
        }
        tile->setStyleSheet(Theme::css(
            QStringLiteral("QToolButton { background: #F1F3F6; color: @onSurfaceStrong; border: "
                           "none; border-radius: 8px; font-weight: 600; padding: 6px; } "
                           "QToolButton:checked { background: @seed; color: white; }")));
        layout->addWidget(tile, 1);
        tiles.insert(value, tile);
    }
    return row;
}

// Builds the part shown only while auto backup is on: frequency, weekday, day of month, time,
// format, tables and the next-backup line.
QWidget* AutoBackupSettingSection::buildSchedule() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("autoBackupSchedule"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(sectionLabel(QStringLiteral("Frekuensi Backup"), box));
    layout->addWidget(tileRow({{QStringLiteral("daily"), QStringLiteral("Harian")},
                               {QStringLiteral("weekly"), QStringLiteral("Mingguan")},
                               {QStringLiteral("monthly"), QStringLiteral("Bulanan")}},
                              QStringLiteral("frequency_"), m_frequencyTiles,
                              QStringLiteral("calendar_")));
    // Connected after tileRow() has filled the map; each lambda holds its own copy of the value.
    for (auto it = m_frequencyTiles.cbegin(); it != m_frequencyTiles.cend(); ++it) {
        const QString value = it.key();
        connect(it.value(), &QAbstractButton::clicked, this,
                [this, value] { save({.frequency = value}); });
    }

    m_weekdayRow = new QWidget(box);
    m_weekdayRow->setObjectName(QStringLiteral("weekdayRow"));
    auto* weekdayLayout = new QVBoxLayout(m_weekdayRow);
    weekdayLayout->setContentsMargins(0, 0, 0, 0);
    weekdayLayout->addWidget(sectionLabel(QStringLiteral("Hari Backup"), m_weekdayRow));
    // Keys run "1" for Sen to "7" for Min, the same numbering as QDate::dayOfWeek(), which
    // _nextBackupText() compares against.
    const QStringList days = {"Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min"};
    QList<QPair<QString, QString>> weekdays;
    for (int i = 0; i < days.size(); ++i)
        weekdays.append({QString::number(i + 1), days.at(i)});
    // tileRow() parents the row to the section itself, so it is moved under the weekday row that
    // shows and hides it.
    QWidget* weekdayTiles = tileRow(weekdays, QStringLiteral("weekday_"), m_weekdayTiles);
    weekdayTiles->setParent(m_weekdayRow);
    weekdayLayout->addWidget(weekdayTiles);
    for (auto it = m_weekdayTiles.cbegin(); it != m_weekdayTiles.cend(); ++it) {
        const int weekday = it.key().toInt();
        connect(it.value(), &QAbstractButton::clicked, this,
                [this, weekday] { save({.weekday = weekday}); });
    }
    layout->addWidget(m_weekdayRow);

    m_dayOfMonthRow = new QWidget(box);
    m_dayOfMonthRow->setObjectName(QStringLiteral("dayOfMonthRow"));
    auto* dayLayout = new QVBoxLayout(m_dayOfMonthRow);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->addWidget(
        sectionLabel(QStringLiteral("Tanggal Backup (tiap bulan)"), m_dayOfMonthRow));
    m_dayOfMonth = new QComboBox(m_dayOfMonthRow);
    m_dayOfMonth->setObjectName(QStringLiteral("dayOfMonthCombo"));
    m_dayOfMonth->setAccessibleName(QStringLiteral("Tanggal Backup (tiap bulan)"));
    // Days stop at 28 so every month, February included, has the chosen day.
    for (int day = 1; day <= 28; ++day)
        m_dayOfMonth->addItem(QStringLiteral("Tanggal %1").arg(day), day);
    dayLayout->addWidget(m_dayOfMonth);
    // activated fires only for a user's choice, not for setCurrentIndex() in refresh(), so
    // redrawing never saves.
    connect(m_dayOfMonth, &QComboBox::activated, this,
            [this](int index) { save({.dayOfMonth = m_dayOfMonth->itemData(index).toInt()}); });
    layout->addWidget(m_dayOfMonthRow);

    layout->addWidget(sectionLabel(QStringLiteral("Jam Backup"), box));
    m_timeField = new QPushButton(box);
    m_timeField->setObjectName(QStringLiteral("timePickerField"));
    m_timeField->setAccessibleName(QStringLiteral("Jam Backup"));
    m_timeField->setCursor(Qt::PointingHandCursor);
    m_timeField->setMinimumHeight(44);
    m_timeField->setStyleSheet(Theme::css(
        QStringLiteral("QPushButton { background: white; border: 1px solid @outlineVariant; "
                       "border-radius: 8px; text-align: left; padding: 0 12px; font-size: 16px; "
                       "font-weight: 600; color: @onSurface; } QPushButton:hover { border-color: "
                       "@seed; }")));
    m_timeField->setIcon(Theme::namedIcon(QStringLiteral("schedule_symbol"), Theme::seed(), 20));
    // A layout on the button puts the pencil symbol at its right edge; the symbol passes clicks to
    // the button.
    auto* editRow = new QHBoxLayout(m_timeField);
    editRow->setContentsMargins(0, 0, 12, 0);
    editRow->addStretch(1);
    QLabel* edit = symbol(QStringLiteral("edit_symbol"), Theme::outline(), 18, m_timeField);
    edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    editRow->addWidget(edit);
    layout->addWidget(m_timeField);
    connect(m_timeField, &QPushButton::clicked, this, &AutoBackupSettingSection::pickTime);

    layout->addWidget(sectionLabel(QStringLiteral("Format File Backup"), box));
    auto* formats = new QWidget(box);
    auto* formatLayout = new QHBoxLayout(formats);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->setSpacing(8);
    for (const FormatLook& look : formatLooks()) {
        auto* tile = new QToolButton(formats);
        tile->setObjectName(QStringLiteral("format_") + look.name);
        tile->setText(look.label + QLatin1Char('\n') + look.hint);
        tile->setAccessibleName(look.label);
        tile->setCheckable(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setMinimumHeight(54);
        // An alpha of 24 out of 255 gives a faint wash of the format's colour as the checked
        // background, while the text and border use the full colour.
        QColor tint = look.color;
        tint.setAlpha(24);
        tile->setStyleSheet(
            QStringLiteral("QToolButton { background: white; color: #8A8F98; border: 1.5px solid "
                           "#D7DCE3; border-radius: 8px; padding: 6px; font-weight: 600; } "
                           "QToolButton:checked { background: rgba(%1, %2, %3, %4); color: %5; "
                           "border-color: %5; }")
                .arg(tint.red())
                .arg(tint.green())
                .arg(tint.blue())
                .arg(tint.alpha())
                .arg(look.color.name()));
        formatLayout->addWidget(tile, 1);
        m_formatTiles.insert(look.name, tile);
        // Copied so the lambda keeps its own name after the loop moves on.
        const QString name = look.name;
        connect(tile, &QToolButton::clicked, this, [this, name] { save({.format = name}); });
    }
    layout->addWidget(formats);

    layout->addWidget(sectionLabel(QStringLiteral("Data yang Di-backup"), box));
    auto* chips = new QWidget(box);
    auto* grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    int index = 0;
    for (const auto& [table, label] : tableLabels()) {
        auto* chip = new QPushButton(label, chips);
        chip->setObjectName(QStringLiteral("table_") + table);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(Theme::css(
            QStringLiteral("QPushButton { background: white; color: @onSurfaceStrong; border: 1px "
                           "solid @outlineVariant; border-radius: 14px; padding: 5px 10px; } "
                           "QPushButton:checked { background: @seedContainer; color: @seed; "
                           "border-color: @seed; font-weight: 600; }")));
        // Four chips to a row: index 5 goes to row 1, column 1, and the ten tables fill three
        // rows.
        grid->addWidget(chip, index / 4, index % 4);
        ++index;
        m_tableChips.insert(table, chip);
        // clicked carries the new checked state, which the chip already shows before toggleTable()
        // decides whether to keep it.
        connect(chip, &QPushButton::clicked, this,
                [this, table](bool ticked) { toggleTable(table, ticked); });
    }
    layout->addWidget(chips);

    QHBoxLayout* nextRow =
        noteBox(box, QStringLiteral("nextBackupBox"), QStringLiteral("background: #E3F2FD;"),
                QStringLiteral("schedule_symbol"), QColor(0x15, 0x65, 0xC0), layout);
    QWidget* next = nextRow->parentWidget();
    auto* nextTexts = new QVBoxLayout();
    nextTexts->setSpacing(2);
    nextTexts->addWidget(
        smallNote(QStringLiteral("Backup berikutnya:"), QStringLiteral("nextBackupTitle"), next));
    m_nextBackup = new QLabel(next);
    m_nextBackup->setObjectName(QStringLiteral("nextBackupLabel"));
    m_nextBackup->setFont(Theme::font(14, QFont::DemiBold));
    m_nextBackup->setStyleSheet(QStringLiteral("color: #0D47A1;"));
    nextTexts->addWidget(m_nextBackup);
    nextRow->addLayout(nextTexts, 1);
    return box;
}

// A Clock found in the registry overrides the system time; without one the local current time is
// used.
QDateTime AutoBackupSettingSection::now() const {
    const Clock* clock = m_registry.find<Clock>();
    return clock ? clock->now() : QDateTime::currentDateTime();
}

// Redraws everything from the service. Tiles and chips are set with setChecked(), which emits no
// clicked, so only the switch needs a signal blocker.
void AutoBackupSettingSection::refresh() {
    const AutoBackupConfig& config = m_service.config();
    m_lastRun->setText(lastRunText(m_service.lastRun()));
    {
        // Without the blocker, toggled would run the switch lambda during a redraw.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(config.enabled);
    }
    m_switchSubtitle->setText(config.enabled ? QStringLiteral("Backup berjalan otomatis")
                                             : QStringLiteral("Backup otomatis nonaktif"));
    m_schedule->setVisible(config.enabled);
    for (auto it = m_frequencyTiles.cbegin(); it != m_frequencyTiles.cend(); ++it) {
        const bool selected = it.key() == config.frequency;
        it.value()->setChecked(selected);
        // Icon names are calendar_day, calendar_week or calendar_month; any frequency other than
        // daily or weekly gets the month icon. The selected tile gets a white icon to stand out on
        // the seed background.
        it.value()->setIcon(Theme::namedIcon(
            QStringLiteral("calendar_") + (it.key() == QLatin1String("daily")    ? "day"
                                           : it.key() == QLatin1String("weekly") ? "week"
                                                                                 : "month"),
            selected ? QColor(Qt::white) : Theme::onSurfaceVariant(), 22));
    }
    m_weekdayRow->setVisible(config.frequency == QLatin1String("weekly"));
    m_dayOfMonthRow->setVisible(config.frequency == QLatin1String("monthly"));
    for (auto it = m_weekdayTiles.cbegin(); it != m_weekdayTiles.cend(); ++it)
        it.value()->setChecked(it.key().toInt() == config.weekday);
    // findData() returns -1 for a day outside 1..28, which leaves the combo with no current item.
    m_dayOfMonth->setCurrentIndex(m_dayOfMonth->findData(config.dayOfMonth));
    m_timeField->setText(twoDigits(config.hour) + QLatin1Char(':') + twoDigits(config.minute));
    for (auto it = m_formatTiles.cbegin(); it != m_formatTiles.cend(); ++it)
        it.value()->setChecked(it.key() == config.format);
    for (auto it = m_tableChips.cbegin(); it != m_tableChips.cend(); ++it)
        it.value()->setChecked(config.tables.contains(it.key()));
    m_nextBackup->setText(_nextBackupText(config, now()));

    const bool running = m_service.isRunning();
    m_backupNow->setEnabled(!running);
    m_backupSpinner->setVisible(running);
    // Hides the first QLabel found under the button while running, so the spinner shows in place
    // of the symbol.
    m_backupNow->findChildren<QLabel*>().first()->setVisible(!running);
    m_backupNowText->setText(running ? QStringLiteral("Sedang backup...")
                                     : QStringLiteral("Backup Sekarang"));
    m_progress->setVisible(running);
}

// Only the fields named in `changes` differ from the current config. The widgets are updated when
// the service reports configChanged, not here.
void AutoBackupSettingSection::save(const AutoBackupConfig::Changes& changes) {
    m_service.saveConfig(m_service.config().copyWith(changes));
}

// Starts from the config's table list, not from the chips, so a chip's state never drifts from
// what is saved.
void AutoBackupSettingSection::toggleTable(const QString& table, bool ticked) {
    QStringList tables = m_service.config().tables;
    if (ticked) {
        if (!tables.contains(table))
            tables.append(table);
    } else {
        tables.removeAll(table);
    }
    // The click has already unticked the chip, so refresh() ticks it again from the unchanged
    // config.
    if (tables.isEmpty()) {
        // The last table stays: a backup of nothing is no backup.
        refresh();
        return;
    }
    save({.tables = tables});
}

void AutoBackupSettingSection::pickTime() {
    const AutoBackupConfig& config = m_service.config();
    // The modulo keeps the starting QTime valid even for stored values out of range, e.g. hour 25
    // opens at 01.
    auto* dialog = new TimePickerDialog(this, QTime(config.hour % 24, config.minute % 60));
    dialog->present();
    // The dialog is shown without blocking, so the accepted handler checks that the section still
    // exists before saving.
    QPointer<AutoBackupSettingSection> self(this);
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        const QTime time = dialog->time();
        if (self)
            self->save({.hour = time.hour(), .minute = time.minute()});
    });
    // finished covers both accept and cancel, so the dialog is freed either way.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
}

void AutoBackupSettingSection::restoreFromJson() {
    restoreFromBackupFile(this, m_registry);
}

// Example: a last run at 14:05 on some day is shown as "Terakhir backup: " followed by the
// two-digit day, the English month abbreviation, the year and ", 14:05".
QString AutoBackupSettingSection::lastRunText(const std::optional<QDateTime>& lastRun) {
    if (!lastRun)
        return QStringLiteral("Belum pernah backup otomatis");
    return QStringLiteral("Terakhir backup: ") +
           formatDate(*lastRun, QStringLiteral("dd MMM yyyy, HH:mm"));
}

// Works from `now` as given, so the result depends only on its arguments. `at` turns a date into
// that day's backup time by adding seconds to midnight, e.g. 14:30 adds 14*3600 + 30*60 = 52200
// seconds. Any frequency other than weekly or monthly is treated as daily.
QString AutoBackupSettingSection::_nextBackupText(const AutoBackupConfig& config,
                                                  const QDateTime& now) {
    const QDate today = now.date();
    auto at = [&config](const QDate& date) {
        return QDateTime(date, QTime(0, 0))
            .addSecs(qint64(config.hour) * 3600 + qint64(config.minute) * 60);
    };
    QDateTime next;
    if (config.frequency == QLatin1String("weekly")) {
        // C++ `%` can be negative, hence +7 and a second `% 7`. Example: a Monday backup (1) on a
        // Thursday (4): (1-4)%7 = -3, plus 7 is 4, so it is in 4 days.
        int days = ((config.weekday - today.dayOfWeek()) % 7 + 7) % 7;
        // The current minute counts as passed: with a 14:30 schedule, at 14:30 today's run is
        // taken as gone and the next one is a week later.
        const bool passed =
            config.hour < now.time().hour() ||
            (config.hour == now.time().hour() && now.time().minute() >= config.minute);
        if (days == 0 && passed)
            days = 7;
        next = at(today.addDays(days));
    } else if (config.frequency == QLatin1String("monthly")) {
        const QDate first(today.year(), today.month(), 1);
        // Day 1 of this month plus dayOfMonth-1 days; if that moment is before now, the same day
        // of next month is used. Here the exact current minute still counts as upcoming.
        next = at(first.addDays(config.dayOfMonth - 1));
        if (next < now)
            next = at(first.addMonths(1).addDays(config.dayOfMonth - 1));
    } else {
        next = at(today);
        // A time earlier than now moves to tomorrow; exactly now stays today with zero time
        // remaining.
        if (next < now)
            next = next.addSecs(24 * 3600);
    }
    // Hours are the whole hours to the next run and can exceed 24; minutes are what is left over.
    // Example: at 10:15 with a daily 14:30 schedule, 4 h 15 min remain, shown as "(4j 15m lagi)";
    // a weekly run four days away shows about 96 hours or more.
    const qint64 remaining = now.msecsTo(next);
    const qint64 hours = remaining / (3600 * 1000);
    const qint64 minutes = (remaining / (60 * 1000)) % 60;
    return formatDate(next, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" pukul ") +
           twoDigits(config.hour) + QLatin1Char(':') + twoDigits(config.minute) +
           QStringLiteral(" (%1j %2m lagi)").arg(hours).arg(minutes);
}
