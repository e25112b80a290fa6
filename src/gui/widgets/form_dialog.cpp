/*
 * Builds the dialog frame from top to bottom: a heading row with the glyph in the theme's seed
 * colour and the title, then an empty body layout for the owner's fields, then the shared button
 * row. Batal rejects the dialog directly. Confirm only emits confirmRequested, which leaves
 * validation and closing to the owner.
 */
#include "gui/widgets/form_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(GlyphIcon::Glyph glyph, const QString& title, const QString& confirmText,
                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(18);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("formDialogIcon"));
    icon->setPixmap(GlyphIcon::pixmap(glyph, Theme::seed(), 24, devicePixelRatioF()));
    heading->addWidget(icon);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("formDialogTitle"));
    m_title->setFont(Theme::font(18, QFont::DemiBold));
    heading->addWidget(m_title, 1);
    column->addLayout(heading);

    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    // Stretch 1 gives the body all extra height, keeping the heading at the top and the buttons at
    // the bottom.
    column->addLayout(m_body, 1);

    const DialogButtons buttons =
        DialogButtons::addTo(column, this, confirmText, QStringLiteral("confirmButton"));
    m_batal = buttons.batal;
    m_confirm = buttons.confirm;
    // The confirm button is made primary here, because the shared row leaves it unstyled.
    Theme::setPrimary(m_confirm);

    connect(m_batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &FormDialog::confirmRequested);
}

QString FormDialog::title() const {
    return m_title->text();
}
