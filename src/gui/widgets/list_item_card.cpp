#include "gui/widgets/list_item_card.h"

#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 44;

} // namespace

ListItemCard::ListItemCard(QWidget* leading, const QString& title, const QStringList& details,
                           QWidget* parent)
    : QFrame(parent), m_details(details) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("ListItemCard { background: white; border: 1px solid #D7DCE3; "
                                 "border-radius: 12px; }"
                                 "ListItemCard:hover { border-color: #B9C8D8; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(14);

    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(Theme::font(15, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: #1B1C1F;"));
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_title);
    for (const QString& detail : details) {
        auto* line = new QLabel(detail, this);
        line->setObjectName(QStringLiteral("cardDetail"));
        line->setFont(Theme::font(13, QFont::Normal));
        line->setStyleSheet(QStringLiteral("color: #5F636B;"));
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);

    m_edit = GlyphIcon::toolButton(GlyphIcon::Glyph::Edit, Theme::seed(), QStringLiteral("Edit"),
                                   QStringLiteral("editButton"), this);
    m_delete = GlyphIcon::toolButton(GlyphIcon::Glyph::Delete, Theme::error(),
                                     QStringLiteral("Hapus"), QStringLiteral("hapusButton"), this);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QString ListItemCard::title() const {
    return m_title->text();
}

QLabel* ListItemCard::glyphAvatar(GlyphIcon::Glyph glyph, const QColor& foreground,
                                  const QColor& background, QWidget* parent) {
    auto* avatar = new QLabel(parent);
    avatar->setObjectName(QStringLiteral("cardAvatar"));
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(GlyphIcon::pixmap(glyph, foreground, 24, avatar->devicePixelRatioF()));
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(background.name(QColor::HexRgb))
                              .arg(kAvatarSize / 2));
    return avatar;
}

QLabel* ListItemCard::numberAvatar(int number, QWidget* parent) {
    auto* avatar = new QLabel(QString::number(number), parent);
    avatar->setObjectName(QStringLiteral("cardNumber"));
    avatar->setFixedSize(kAvatarSize - 6, kAvatarSize - 6);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(Theme::font(14, QFont::Bold));
    avatar->setStyleSheet(QStringLiteral("background: #E3EDF6; color: %1; border-radius: %2px;")
                              .arg(Theme::seed().name(QColor::HexRgb))
                              .arg((kAvatarSize - 6) / 2));
    return avatar;
}
