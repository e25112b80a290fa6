/*
 * Builds the page header with its add button and a ListBody holding a CardList, then switches that
 * body between the loading, empty and content views. Card clicks arrive from the list as row
 * indices and leave this widget as row ids, so the pages never deal with list positions.
 * contactLines formats the telephone and address detail lines that contact cards show.
 */
#include "gui/widgets/card_list_page.h"

#include "gui/theme/theme.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_body.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/page_header.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only the first character is upper-cased: "member" gives "Member", so the button becomes
// "tambahMemberButton". An empty key stays empty.
QString capitalised(const QString& key) {
    return key.isEmpty() ? key : key.at(0).toUpper() + key.mid(1);
}

} // namespace

CardListPage::CardListPage(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new PageHeader(m_look.pageGlyph, m_look.title, m_look.subtitle, this);
    auto* tambah = new QPushButton(GlyphIcon::icon(m_look.addGlyph, Qt::white, 20), m_look.addText);
    tambah->setObjectName(QStringLiteral("tambah%1Button").arg(capitalised(m_look.key)));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);
    column->addWidget(header);

    // The body is created first because the list is parented to it and then set as its content.
    m_body =
        new ListBody(m_look.key, m_look.pageGlyph, m_look.emptyText, m_look.emptyButtonText, this);
    m_list = new CardList(
        m_look.key,
        [this](int) {
            return ListItemCard::glyphAvatar(m_look.avatarGlyph, m_look.accent, m_look.accentLight);
        },
        m_body, m_look.primary);
    m_list->setObjectName(m_look.key + QStringLiteral("Scroll"));
    m_body->setContent(m_list);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, &CardListPage::addRequested);
    // The header's add button and the empty view's button both lead to addRequested.
    connect(m_body->empty()->button(), &QPushButton::clicked, this, &CardListPage::addRequested);
    connect(m_list, &CardList::editRequested, this,
            [this](int index) { emit editRequested(m_list->row(index).id); });
    connect(m_list, &CardList::deleteRequested, this,
            [this](int index) { emit deleteRequested(m_list->row(index).id); });
}

CardListPage::~CardListPage() = default;

void CardListPage::showLoading() {
    m_body->showLoading();
}

void CardListPage::showCards(const QList<Card>& cards) {
    if (cards.isEmpty()) {
        // Rows are cleared before the empty view is shown, so no cards from the earlier list
        // remain.
        m_list->setRows({});
        m_body->showEmpty();
        return;
    }
    m_body->showContent();
    m_list->setRows(cards);
}

QStringList CardListPage::contactLines(const std::optional<QString>& telepon,
                                       const std::optional<QString>& alamat) {
    QStringList lines;
    // A missing value and an empty one are both left out, so with neither given the list is empty.
    if (telepon && !telepon->isEmpty())
        lines << QStringLiteral("📞 ") + *telepon;
    if (alamat && !alamat->isEmpty())
        lines << QStringLiteral("📍 ") + *alamat;
    return lines;
}
