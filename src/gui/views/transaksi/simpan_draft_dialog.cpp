/*
 * Builds the dialog that names a cart before it is parked: a heading with a bookmark icon and the
 * title, a "Nama Draft" field pre-filled with the given name, and the shared cancel and confirm
 * buttons. "Batal" rejects and "Simpan" accepts; the caller reads nama() once the dialog is
 * accepted.
 */
#include "gui/views/transaksi/simpan_draft_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_buttons.h"
#include "gui/widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

SimpanDraftDialog::SimpanDraftDialog(const QString& namaAwal, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("simpanDraftDialog"));
    const QString title = QStringLiteral("Simpan Draft");
    setWindowTitle(title);
    setMinimumWidth(380);
    setMaximumWidth(480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("simpanDraftIcon"));
    icon->setPixmap(Theme::tintedIcon(QStringLiteral(":/icons/bookmark_add.svg"), Theme::seed(), 24)
                        .pixmap(24, 24));
    heading->addWidget(icon);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("simpanDraftTitle"));
    titleLabel->setFont(Theme::font(18, QFont::DemiBold));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    m_field = new QLineEdit(namaAwal);
    m_field->setObjectName(QStringLiteral("namaDraftField"));
    column->addWidget(new FormField(QStringLiteral("Nama Draft"), m_field, this));
    // The whole suggested name is selected, and the field takes the focus below, so typing
    // replaces the name at once while confirming keeps it.
    m_field->selectAll();

    const DialogButtons buttons = DialogButtons::addTo(column, this, QStringLiteral("Simpan"),
                                                       QStringLiteral("simpanButton"));
    m_batal = buttons.batal;
    m_simpan = buttons.confirm;
    Theme::setPrimary(m_simpan);

    connect(m_batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_simpan, &QPushButton::clicked, this, &QDialog::accept);
    m_field->setFocus();
}

QString SimpanDraftDialog::nama() const {
    const QString trimmed = m_field->text().trimmed();
    // A name of only spaces counts as empty, so "   " becomes "Draft" while " Pagi " becomes
    // "Pagi".
    return trimmed.isEmpty() ? QStringLiteral("Draft") : trimmed;
}

QString SimpanDraftDialog::namaAwal(const QTime& time) {
    // At 14:30 this gives "Draft 14:30"; at 0:07 the hour stays unpadded and only the minute is
    // padded, giving "Draft 0:07".
    return QStringLiteral("Draft %1:%2")
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}
