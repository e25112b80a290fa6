/*
 * Lays out the question: a title with an icon that stays hidden until it is set, a wrapping
 * message, and the shared Batal and confirm buttons, with confirm styled as danger. ask() builds a
 * dialog, ties onYes to accepted() and opens it with open(), so the caller returns at once and the
 * dialog deletes itself when closed. setTitleGlyph and setConfirmColor restyle a dialog after it
 * is built.
 */
#include "gui/widgets/confirm_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message,
                             const QString& confirmText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    // Width is held between 380 and 480 so that a long message wraps rather than widening the
    // window.
    setMinimumWidth(380);
    setMaximumWidth(480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("confirmIcon"));
    m_icon->setFixedSize(26, 26);
    m_icon->hide();
    titleRow->addWidget(m_icon);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("confirmTitle"));
    m_title->setFont(Theme::font(18, QFont::DemiBold));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("confirmMessage"));
    m_message->setWordWrap(true);
    // Theme::css replaces the @onSurfaceStrong token with the theme's colour.
    m_message->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceStrong;")));
    column->addWidget(m_message);
    column->addSpacing(8);

    const DialogButtons buttons =
        DialogButtons::addTo(column, this, confirmText, QStringLiteral("confirmButton"));
    m_batal = buttons.batal;
    m_confirm = buttons.confirm;
    Theme::setDanger(m_confirm);

    connect(m_batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    // A long message (a file's path) wraps over several lines; a window does not grow for
    // wrapped text by itself, so it is made as tall as the text needs at its width.
    const int width = qBound(minimumWidth(), sizeHint().width(), maximumWidth());
    setMinimumHeight(column->totalHeightForWidth(width));
}

ConfirmDialog* ConfirmDialog::ask(QWidget* parent, const QString& objectName, const QString& title,
                                  const QString& message, const QString& confirmText,
                                  std::function<void()> onYes) {
    auto* dialog = new ConfirmDialog(title, message, confirmText, parent);
    dialog->setObjectName(objectName);
    // The dialog frees itself after it is answered, so the returned pointer is only usable until
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // onYes is moved into the handler, and an empty function is skipped, so passing none is
    // allowed.
    connect(dialog, &QDialog::accepted, dialog, [onYes = std::move(onYes)] {
        if (onYes)
            onYes();
    });
    // open() shows the dialog window-modal and returns at once, with no nested event loop.
    dialog->open();
    return dialog;
}

QString ConfirmDialog::title() const {
    return m_title->text();
}

QString ConfirmDialog::message() const {
    return m_message->text();
}

void ConfirmDialog::setTitleGlyph(GlyphIcon::Glyph glyph, const QColor& color) {
    // The pixmap is drawn at the screen's pixel ratio so the 26-pixel icon stays sharp.
    m_icon->setPixmap(GlyphIcon::pixmap(glyph, color, 26, devicePixelRatioF()));
    m_icon->show();
}

void ConfirmDialog::setConfirmColor(const QColor& color) {
    // The "variant" property is cleared so the theme's variant styling stops applying, and this
    // sheet alone colours the button; hover uses the same colour darker(115).
    m_confirm->setProperty("variant", QVariant());
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                       "padding: 11px 21px; } QPushButton:hover { background: %2; }")
            .arg(color.name(), color.darker(115).name()));
}
