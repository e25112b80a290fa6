/*
 * Lays out an empty-list message in one column. Stretches above and below keep the pictogram, the
 * wrapped text and the optional button centred in whatever height the widget gets. Only the text
 * can change after construction. The button exists only when buttonText was non-empty.
 */
#include "gui/widgets/empty_state.h"

#include "gui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(GlyphIcon::Glyph glyph, const QString& text, const QString& buttonText,
                       QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(12);
    column->addStretch(1);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyStateIcon"));
    icon->setAlignment(Qt::AlignCenter);
    // The pixmap is made once, at the device pixel ratio the widget reports while it is being
    // built.
    icon->setPixmap(GlyphIcon::pixmap(glyph, QColor(0xB4, 0xBB, 0xC4), 72, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("emptyStateText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(Theme::font(16, QFont::Medium));
    m_text->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    // The full row width: an aligned label is sized by its one-line hint, and a text that then
    // wraps to more lines is cut at the top and bottom.
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(m_text);

    // Without button text, m_button stays null, and button() hands that null back to the caller.
    if (!buttonText.isEmpty()) {
        column->addSpacing(4);
        m_button = new QPushButton(buttonText, this);
        m_button->setObjectName(QStringLiteral("emptyStateButton"));
        m_button->setCursor(Qt::PointingHandCursor);
        Theme::setPrimary(m_button);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString EmptyState::text() const {
    return m_text->text();
}

void EmptyState::setText(const QString& text) {
    m_text->setText(text);
}
