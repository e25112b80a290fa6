/*
 * Builds the settings page as a scrolled, centred column holding the store card and, only when
 * their services are registered, the auto backup and sync sections in their slots. The store
 * fields are filled from SettingController::setting() and refilled on settingChanged;
 * isLoadingChanged shows the spinner and disables the whole form while the controller is busy.
 * submit checks the name, then builds a new Setting from the trimmed fields, carrying id_setting,
 * path_logo and tipe_nota over from the current setting, and hands it to the controller's save.
 */
#include "gui/views/setting/setting_view.h"

#include "core/controllers/setting_controller.h"
#include "core/registry/service_registry.h"
#include "core/services/auto_backup_service.h"
#include "core/services/sync_service.h"
#include "gui/theme/theme.h"
#include "gui/views/setting/auto_backup_setting_section.h"
#include "gui/views/setting/sync_section.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The role property picks the label's stylesheet rule; the buddy ties the label to its field.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

// An empty message clears the error: the property goes false and the label hides. Repolishing
// makes the stylesheet re-read the dynamic "error" property, which a plain property change does
// not.
void setFieldError(QWidget* field, QLabel* errorLabel, const QString& message) {
    field->setProperty("error", !message.isEmpty());
    Theme::repolish(field);
    errorLabel->setText(message);
    errorLabel->setVisible(!message.isEmpty());
}

} // namespace

SettingView::SettingView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry.get<SettingController>()) {
    setObjectName(QStringLiteral("settingView"));

    // Only the page scrolls, and only vertically; with the horizontal bar off the column shrinks
    // to the viewport width.
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingContent"));
    scroll->setWidget(content);
    // Neither viewport nor content fills its background, so the page's own background shows behind
    // the cards.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    // A column of at most 600 in the middle; the side stretches take what is left.
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(24, 24, 24, 24);
    row->addStretch(1);
    auto* column = new QWidget(content);
    column->setObjectName(QStringLiteral("settingColumn"));
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stretch 1000 against 1 and 1 gives the column nearly all the width until it reaches 600. At
    // a width of 1000, 952 remains inside the margins: the column takes 600 and each side stretch
    // 176.
    row->addWidget(column, 1000);
    row->addStretch(1);

    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    sections->addWidget(buildStoreCard());

    // The slot exists even when left empty, so backupSectionSlot always returns a layout.
    m_backupSlot = new QVBoxLayout();
    m_backupSlot->setObjectName(QStringLiteral("backupSectionSlot"));
    m_backupSlot->setContentsMargins(0, 0, 0, 0);
    // The section needs AutoBackupService, so without it the slot stays empty.
    if (registry.isRegistered<AutoBackupService>())
        m_backupSlot->addWidget(new AutoBackupSettingSection(registry, column));
    sections->addLayout(m_backupSlot);

    // The synchronisation section goes here, under the backup section.
    m_syncSlot = new QVBoxLayout();
    m_syncSlot->setObjectName(QStringLiteral("syncSectionSlot"));
    m_syncSlot->setContentsMargins(0, 0, 0, 0);
    if (registry.isRegistered<SyncService>())
        m_syncSlot->addWidget(new SyncSection(registry, column));
    sections->addLayout(m_syncSlot);
    // Keeps the cards at the top when the content is shorter than the viewport.
    sections->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // After connecting, both handlers run once so the view starts matching the controller's
    // current state.
    connect(&m_controller, &SettingController::settingChanged, this, &SettingView::fillFromSetting);
    connect(&m_controller, &SettingController::isLoadingChanged, this, &SettingView::showLoading);
    fillFromSetting();
    showLoading();
}

QWidget* SettingView::buildStoreCard() {
    auto* card = new Card();
    card->setObjectName(QStringLiteral("pengaturanTokoCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    auto* heading = new QLabel(QStringLiteral("Pengaturan Toko"), card);
    heading->setObjectName(QStringLiteral("pengaturanTokoHeading"));
    heading->setProperty("role", QStringLiteral("heading"));
    header->addWidget(heading, 1);
    m_spinner = new BusySpinner(18, card);
    m_spinner->setObjectName(QStringLiteral("settingLoading"));
    m_spinner->setAccessibleName(QStringLiteral("Memuat"));
    // Hidden until showLoading sees the controller loading.
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);
    layout->addSpacing(20);

    m_form = new QWidget(card);
    m_form->setObjectName(QStringLiteral("pengaturanTokoForm"));
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);

    m_nama = new QLineEdit(m_form);
    m_nama->setObjectName(QStringLiteral("namaPerusahaanField"));
    m_nama->setAccessibleName(QStringLiteral("Nama Perusahaan"));
    form->addWidget(fieldLabel(QStringLiteral("Nama Perusahaan"), m_nama, m_form));
    form->addWidget(m_nama);
    m_namaError = new QLabel(m_form);
    m_namaError->setObjectName(QStringLiteral("namaPerusahaanError"));
    m_namaError->setProperty("role", QStringLiteral("errorText"));
    m_namaError->hide();
    form->addWidget(m_namaError);
    form->addSpacing(12);

    m_telepon = new QLineEdit(m_form);
    m_telepon->setObjectName(QStringLiteral("teleponField"));
    m_telepon->setAccessibleName(QStringLiteral("Telepon"));
    // Only a hint for on-screen keyboards; any text is still accepted and saved.
    m_telepon->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(fieldLabel(QStringLiteral("Telepon"), m_telepon, m_form));
    form->addWidget(m_telepon);
    form->addSpacing(12);

    m_alamat = new QPlainTextEdit(m_form);
    m_alamat->setObjectName(QStringLiteral("alamatField"));
    m_alamat->setAccessibleName(QStringLiteral("Alamat"));
    // Tab moves focus to the next field instead of typing a tab into the address.
    m_alamat->setTabChangesFocus(true);
    m_alamat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three lines of text, plus the document margin, padding and border of the outline.
    const int lines = m_alamat->fontMetrics().lineSpacing() * 3;
    // With QTextDocument's default margin of 4 and a line spacing of 17: 51 + 8 + 12 gives a fixed
    // height of 71.
    const int chrome = int(2 * m_alamat->document()->documentMargin()) + 2 * (5 + 1);
    m_alamat->setFixedHeight(lines + chrome);
    form->addWidget(fieldLabel(QStringLiteral("Alamat"), m_alamat, m_form));
    form->addWidget(m_alamat);
    form->addSpacing(24);

    m_simpan = new QPushButton(QStringLiteral("Simpan Pengaturan"), m_form);
    m_simpan->setObjectName(QStringLiteral("simpanPengaturanButton"));
    m_simpan->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_simpan->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(m_simpan);
    form->addWidget(m_simpan);
    // Saving goes only through submit, which guards against loading and an empty name.
    connect(m_simpan, &QPushButton::clicked, this, &SettingView::submit);

    layout->addWidget(m_form);
    return card;
}

// telepon and alamat are optional; when absent their fields are emptied instead of keeping earlier
// text.
void SettingView::fillFromSetting() {
    const Setting& setting = m_controller.setting();
    m_nama->setText(setting.nama_perusahaan);
    m_telepon->setText(setting.telepon.value_or(QString()));
    m_alamat->setPlainText(setting.alamat.value_or(QString()));
}

void SettingView::showLoading() {
    const bool loading = m_controller.isLoading();
    m_spinner->setVisible(loading);
    // Disabling the form blocks edits and "Simpan Pengaturan" together while the controller is
    // busy.
    m_form->setEnabled(!loading);
}

// Only the name is required, and whitespace alone counts as empty. Each call sets or clears the
// error, and on failure focus moves to the name field.
bool SettingView::validate() {
    const bool namaOk = !m_nama->text().trimmed().isEmpty();
    setFieldError(m_nama, m_namaError, namaOk ? QString() : QStringLiteral("Wajib diisi"));
    if (!namaOk)
        m_nama->setFocus();
    return namaOk;
}

void SettingView::submit() {
    // The loading check also covers calls to submit made without the button.
    if (m_controller.isLoading() || !validate())
        return;
    const Setting& current = m_controller.setting();
    Setting setting;
    // Fields not on the form are copied from the current setting so the save keeps them.
    setting.id_setting = current.id_setting;
    setting.nama_perusahaan = m_nama->text().trimmed();
    // An empty field is stored as an empty string, not as an absent value.
    setting.telepon = m_telepon->text().trimmed();
    setting.alamat = m_alamat->toPlainText().trimmed();
    setting.path_logo = current.path_logo;
    setting.tipe_nota = current.tipe_nota;
    m_controller.save(setting);
}
