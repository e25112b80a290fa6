/*
 * Asks for one cart line's quantity. The field starts with the current quantity selected, so
 * typing replaces it. A validator lets through only up to nine digits. jumlah() turns the text
 * back into a number, giving 0 when the field is empty.
 */
#include "gui/views/transaksi/jumlah_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

JumlahDialog::JumlahDialog(const QString& namaProduk, qint64 jumlah, QWidget* parent)
    : QDialog(parent), m_title(QStringLiteral("Qty: ") + namaProduk) {
    setObjectName(QStringLiteral("qtyDialog"));
    setWindowTitle(m_title);
    setMinimumWidth(340);
    setMaximumWidth(460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* title = new QLabel(m_title, this);
    title->setObjectName(QStringLiteral("qtyDialogTitle"));
    title->setFont(Theme::font(18, QFont::DemiBold));
    title->setWordWrap(true);
    column->addWidget(title);

    m_field = new QLineEdit(QString::number(jumlah), this);
    m_field->setObjectName(QStringLiteral("qtyField"));
    const QString hint = QStringLiteral("Masukkan qty");
    m_field->setPlaceholderText(hint);
    m_field->setAccessibleName(hint);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Nine digits: any quantity a shop sells, and never an overflow.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    m_field->setFont(Theme::font(16, QFont::Medium));
    // With all the text selected, the first digit typed replaces the old quantity instead of
    // adding to it.
    m_field->selectAll();
    column->addWidget(m_field);
    column->addSpacing(4);

    const DialogButtons buttons =
        DialogButtons::addTo(column, this, QStringLiteral("OK"), QStringLiteral("okButton"));
    m_batal = buttons.batal;
    m_ok = buttons.confirm;
    Theme::setPrimary(m_ok);

    connect(m_batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the field accepts like "OK", even when the field is empty; jumlah() then returns 0.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    m_field->setFocus();
}

QString JumlahDialog::title() const {
    return m_title;
}

// An empty field fails toLongLong and gives 0. "12" gives 12. The validator caps the value at
// 999999999.
qint64 JumlahDialog::jumlah() const {
    bool ok = false;
    const qint64 value = m_field->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}
