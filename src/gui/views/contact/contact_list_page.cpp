/*
 * Builds a list page for one kind of contact: a header with an add button, above a stacked body
 * that switches between a loading spinner, an empty state and a scrolling column of cards. The
 * Look passed in supplies the titles, glyphs and accent colours, and the key that starts every
 * object name. Callers show the spinner while fetching, then hand the result to showCards, which
 * builds a fresh card column each time. Both add buttons emit addRequested, and each card's edit
 * and delete buttons emit editRequested or deleteRequested with that card's id.
 */
#include "gui/views/contact/contact_list_page.h"

#include "gui/theme/theme.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/scroll_area.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Upper-cases only the first character, so "pelanggan" gives "Pelanggan". An empty key is returned
// as it is, because at(0) needs at least one character.
QString capitalised(const QString& key) {
    return key.isEmpty() ? key : key.at(0).toUpper() + key.mid(1);
}

} // namespace

ContactListPage::ContactListPage(Look look, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new PageHeader(m_look.pageGlyph, m_look.title, m_look.subtitle, this);
    auto* tambah = new QPushButton(GlyphIcon::icon(m_look.addGlyph, Qt::white, 20), m_look.addText);
    // With the key "pelanggan" the button is named "tambahPelangganButton".
    tambah->setObjectName(QStringLiteral("tambah%1Button").arg(capitalised(m_look.key)));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);
    column->addWidget(header);

    // The three pages are chosen by widget pointer rather than by index, so their order here does
    // not matter to the callers.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(m_look.key + QStringLiteral("Body"));
    m_loadingPage = new QWidget(m_body);
    m_loadingPage->setObjectName(m_look.key + QStringLiteral("Loading"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new BusySpinner(36, m_loadingPage);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    auto* empty = new EmptyState(m_look.pageGlyph, m_look.emptyText,
                                 QStringLiteral("Tambah Sekarang"), m_body);
    empty->setObjectName(m_look.key + QStringLiteral("Empty"));
    m_empty = empty;
    m_body->addWidget(m_empty);

    m_scroll = new ScrollArea(m_body);
    m_scroll->setObjectName(m_look.key + QStringLiteral("Scroll"));
    // The card column is resized to the viewport width, and no horizontal scroll bar is ever
    // shown.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, &ContactListPage::addRequested);
    // The empty state's own button leads to the same request as the header's add button.
    connect(empty->button(), &QPushButton::clicked, this, &ContactListPage::addRequested);
}

ContactListPage::~ContactListPage() = default;

void ContactListPage::showLoading() {
    m_body->setCurrentWidget(m_loadingPage);
}

void ContactListPage::showCards(const QList<Card>& cards) {
    // An empty list shows the empty state and leaves the old card column in the scroll area,
    // hidden behind it.
    if (cards.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // QScrollArea::setWidget destroys the previous column, so each call replaces the cards rather
    // than adding to them.
    m_scroll->setWidget(buildCards(cards));
    m_body->setCurrentWidget(m_scroll);
}

// Phone comes before address. A value that is missing or empty is skipped, so two missing values
// give an empty list.
QStringList ContactListPage::contactLines(const std::optional<QString>& telepon,
                                          const std::optional<QString>& alamat) {
    QStringList lines;
    if (telepon && !telepon->isEmpty())
        lines << QStringLiteral("📞 ") + *telepon;
    if (alamat && !alamat->isEmpty())
        lines << QStringLiteral("📍 ") + *alamat;
    return lines;
}

QWidget* ContactListPage::buildCards(const QList<Card>& cards) {
    auto* content = new QWidget();
    content->setObjectName(m_look.key + QStringLiteral("Cards"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);
    for (const Card& card : cards) {
        auto* item = new ListItemCard(
            ListItemCard::glyphAvatar(m_look.avatarGlyph, m_look.accent, m_look.accentLight),
            card.nama, card.lines, content);
        // For example, key "pelanggan" and id 42 give "pelangganCard_42".
        item->setObjectName(QStringLiteral("%1Card_%2").arg(m_look.key).arg(card.id));
        // The id is copied into the lambdas because the card reference does not outlive this loop.
        // With the page as context, the connections end when the page is destroyed.
        const qint64 id = card.id;
        connect(item->editButton(), &QToolButton::clicked, this,
                [this, id] { emit editRequested(id); });
        connect(item->deleteButton(), &QToolButton::clicked, this,
                [this, id] { emit deleteRequested(id); });
        column->addWidget(item);
    }
    // The stretch keeps the cards packed at the top when there are too few of them to fill the
    // viewport.
    column->addStretch(1);
    return content;
}
