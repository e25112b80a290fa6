/*
 * Lays out a page header in one horizontal row: a fixed 48x48 tile with the pictogram, a
 * stretching column with the title over the subtitle, and a right-hand box that starts empty and
 * is filled by addTrailingWidget. The two labels are kept as members so title() and subtitle()
 * read their texts back.
 */
#include "gui/widgets/page_header.h"

#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(GlyphIcon::Glyph glyph, const QString& title, const QString& subtitle,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("pageHeaderIcon"));
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    // The pictogram is drawn at the header's pixel ratio at construction time.
    tile->setPixmap(GlyphIcon::pixmap(glyph, Theme::seed(), 26, devicePixelRatioF()));
    tile->setStyleSheet(
        Theme::css(QStringLiteral("background: @seedContainer; border-radius: 12px;")));
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(Theme::font(22, QFont::Bold));
    m_title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setFont(Theme::font(13, QFont::Normal));
    m_subtitle->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // Stretch 1 gives all spare width to the text column, which pushes the trailing box to the
    // right edge.
    row->addLayout(texts, 1);

    m_trailing = new QHBoxLayout();
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);
}

QString PageHeader::title() const {
    return m_title->text();
}

QString PageHeader::subtitle() const {
    return m_subtitle->text();
}

// The header takes ownership of the widget. Each call places it after the earlier ones, 8 pixels
// apart.
void PageHeader::addTrailingWidget(QWidget* widget) {
    widget->setParent(this);
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
}
