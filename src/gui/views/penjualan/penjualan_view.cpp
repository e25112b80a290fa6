/*
 * Builds the sales history page: a header with a refresh button over three tabs that list sales,
 * returns and deleted sales, each as a lazily built column of cards fed from PenjualanController's
 * lists. The controller's change signals drive the three redraw methods, which choose a loading,
 * empty, no-result or content state and then either append to or rebuild the column. Clicking a
 * sale card opens its detail with a reprint action, its buttons open the return dialog or a delete
 * confirmation, and clicking or pressing Return/Space on a return card opens that return's lines.
 * A per-sale busy set allows only one such dialog per sale, released when the dialog object is
 * destroyed. Reprinting runs as a coroutine that uses only the service registry once it resumes.
 */
#include "gui/views/penjualan/penjualan_view.h"

#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/notify.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/penjualan/penjualan_dialogs.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/lazy_column.h"
#include "gui/widgets/list_body.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/search_field.h"
#include "print/nota_printer.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint64 kTotalCeiling = 2147483648LL;
// Debounce for the search field: the query reaches the controller only after typing has paused
// this many milliseconds.
constexpr int kSearchDelayMs = 150;

// QVariant::toLongLong yields 0 for a missing key or a non-numeric value, so absent amounts read
// as zero and every "> 0" check below simply skips them.
qint64 number(const QVariantMap& row, const char* key) {
    return row.value(QLatin1String(key)).toLongLong();
}

// The default QColor is invalid, which leaves the label with the theme's normal text colour
// instead of forcing one.
QLabel* text(const QString& value, QWidget* parent, int size = 13, int weight = QFont::Normal,
             const QColor& color = QColor()) {
    auto* label = new QLabel(value, parent);
    label->setFont(Theme::font(size, weight));
    if (color.isValid())
        Theme::setTextColor(label, color);
    return label;
}

// The stylesheet selects by object name, so the white rounded border applies to the card frame
// alone and not to the labels and buttons inside it; WA_StyledBackground makes a plain QFrame
// paint that background.
QFrame* cardFrame(const QString& objectName, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; "
                                       "border-radius: 12px; }")
                            .arg(objectName, Theme::outlineVariant().name()));
    return card;
}

BadgeLabel* nomorBadge(const QString& nomor, QWidget* parent) {
    return new BadgeLabel(nomor, Theme::seed(), QColor(0xE3, 0xED, 0xF6), parent);
}

// Both the border and the text take the given colour (%1 is used twice); hover swaps the white
// fill for the theme background.
QPushButton* smallButton(const QString& label, const QString& objectName, const QColor& color,
                         QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; "
                                         "border-radius: 6px; padding: 3px 10px; "
                                         "background: white; font-size: 12px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(color.name(), Theme::background().name()));
    return button;
}

// A label at the left and an amount at the right.
void summaryRow(QGridLayout* grid, int row, const QString& name, const QString& amount, bool bold,
                QWidget* parent) {
    const int weight = bold ? QFont::Bold : QFont::Normal;
    grid->addWidget(text(name, parent, bold ? 14 : 13, weight), row, 0);
    auto* value = text(amount, parent, bold ? 14 : 13, weight);
    // The value label is named after the first word of the row name, so "Promo (ABC)" and "Promo"
    // both give "ringkasan_Promo" and a single name finds the amount whatever the promo code.
    value->setObjectName(QStringLiteral("ringkasan_%1").arg(name.section(' ', 0, 0)));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(value, row, 1);
}

// Counts of the parts that make a card taller, so rows of one kind share a measured height.
int saleKind(const QVariantMap& sale, qsizetype lineCount) {
    // Kind packs the line count and the number of optional summary rows into one int: lines * 4 +
    // optional. Since optional is at most 3, kind / 4 recovers the lines and kind % 4 the extra
    // rows; a sale with no loaded lines counts as one line because its card shows a single "N
    // item" row.
    int optional = 0;
    for (const char* key : {"diskon", "promo_nominal", "ppn_nominal"})
        optional += number(sale, key) > 0 ? 1 : 0;
    return int(std::max<qsizetype>(lineCount, 1)) * 4 + optional;
}

} // namespace

// The three tabs are built first because the redraw calls at the end use the labels, bodies and
// lists those builders create.
PenjualanView::PenjualanView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_controller(registry, parent) {
    setObjectName(QStringLiteral("penjualanView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto* header = new PageHeader(GlyphIcon::Glyph::Receipt, QStringLiteral("Data Penjualan"),
                                  QStringLiteral("Riwayat transaksi, return & data dihapus"), this);
    auto* refresh =
        GlyphIcon::toolButton(GlyphIcon::Glyph::Refresh, Theme::seed(), QStringLiteral("Refresh"),
                              QStringLiteral("refreshButton"), this);
    header->addTrailingWidget(refresh);
    column->addWidget(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("penjualanTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildPenjualanTab(), QStringLiteral("Penjualan"));
    m_tabs->addTab(buildReturnTab(), QStringLiteral("Return"));
    m_tabs->addTab(buildDeletedTab(), QStringLiteral("Dihapus"));
    column->addWidget(m_tabs, 1);

    connect(refresh, &QToolButton::clicked, &controller(), &PenjualanController::fetchAll);
    // isLoading covers every list, so a loading change redraws all three tabs, switching each
    // between the spinner and its content.
    connect(&controller(), &PenjualanController::isLoadingChanged, this, [this] {
        redrawPenjualan();
        redrawReturn();
        redrawDeleted();
    });
    connect(&controller(), &PenjualanController::penjualanListChanged, this,
            &PenjualanView::redrawPenjualan);
    connect(&controller(), &PenjualanController::returnListChanged, this,
            &PenjualanView::redrawReturn);
    connect(&controller(), &PenjualanController::deletedListChanged, this,
            &PenjualanView::redrawDeleted);

    // The search starts empty at every visit; the lists stand as last loaded.
    controller().setSearchQuery(QString());
    // Draws the lists the controller already holds; if it is still loading, each tab shows its
    // loading state until isLoadingChanged arrives.
    redrawPenjualan();
    redrawReturn();
    redrawDeleted();
}

PenjualanView::~PenjualanView() {
    // Open dialogs go with the page; they must not report back to its half-destroyed state.
    for (QDialog* dialog : findChildren<QDialog*>())
        dialog->disconnect(this);
}

// Shortens a stored timestamp such as "YYYY-MM-DDTHH:MM:SS" to "YYYY-MM-DD HH:MM" by keeping 16
// characters and replacing the T; values shorter than 16 characters come back unchanged.
QString PenjualanView::waktu(const QVariant& stored) {
    const QString value = stored.toString();
    if (value.size() < 16)
        return value;
    return value.left(16).replace(QLatin1Char('T'), QLatin1Char(' '));
}

qint64 PenjualanView::totalKartu(const QVariantMap& penjualan) {
    // The card total is the one PenjualanAmounts computes from the sale map, the same source the
    // detail footer can rely on.
    return PenjualanAmounts::of(penjualan).total;
}

QWidget* PenjualanView::buildPenjualanTab() {
    auto* tab = new QWidget();
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    m_search = new SearchField(QStringLiteral("Cari no. transaksi atau nama member..."), tab);
    m_search->setObjectName(QStringLiteral("penjualanSearchField"));
    column->addWidget(m_search);
    m_penjualanBody = new ListBody(QStringLiteral("penjualan"), GlyphIcon::Glyph::Receipt,
                                   QStringLiteral("Belum ada penjualan"), QString(), tab);
    // The five callbacks give the row count, build the card for an index, report a row's kind from
    // saleKind using the loaded detail lines, map a kind to a height estimate, and list the card's
    // push buttons. Example for the height: 3 lines with a discount and PPN is kind 14, so 150 + 3
    // * 22 + 2 * 20 = 256.
    m_penjualanList = new LazyList(
        QStringLiteral("penjualanCards"),
        {[this] { return int(controller().penjualanList().size()); },
         [this](int index, QWidget* col) { return makeSaleCard(index, col); },
         [this](int index) {
             const QVariantMap& sale = controller().penjualanList().at(index);
             return saleKind(sale,
                             controller().detailMap().value(number(sale, "id_penjualan")).size());
         },
         [](int kind) { return 150 + (kind / 4) * 22 + (kind % 4) * 20; },
         [](QWidget* card) {
             QList<QWidget*> parts;
             for (auto* button : card->findChildren<QPushButton*>())
                 parts << button;
             return parts;
         }},
        m_penjualanBody);
    m_penjualanList->setObjectName(QStringLiteral("penjualanScroll"));
    m_penjualanBody->setContent(m_penjualanList);
    column->addWidget(m_penjualanBody, 1);

    // Each keystroke restarts the single-shot timer, so only the text present 150 ms after the
    // last change is sent as the query.
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(kSearchDelayMs);
    connect(&m_searchDelay, &QTimer::timeout, this,
            [this] { controller().setSearchQuery(m_search->text()); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& value) {
        // The clear action appears only while there is text to clear; it reacts at once, unlike
        // the delayed query.
        m_search->clearAction()->setVisible(!value.isEmpty());
        m_searchDelay.start();
    });
    // Scrolling to the end asks the controller for the next window of older sales; redrawPenjualan
    // then appends them.
    connect(m_penjualanList, &LazyColumn::endReached, &controller(),
            &PenjualanController::fetchMorePenjualan);
    return tab;
}

QWidget* PenjualanView::buildReturnTab() {
    auto* tab = new QWidget();
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    auto* top = new QHBoxLayout();
    m_returnCount = text(QString(), tab, 13, QFont::DemiBold, Theme::onSurfaceVariant());
    m_returnCount->setObjectName(QStringLiteral("returnCountLabel"));
    top->addWidget(m_returnCount, 1);
    m_kosongkanReturn = smallButton(QStringLiteral("Kosongkan Semua"),
                                    QStringLiteral("kosongkanReturnButton"), Theme::error(), tab);
    top->addWidget(m_kosongkanReturn);
    column->addLayout(top);
    m_returnBody = new ListBody(QStringLiteral("return"), GlyphIcon::Glyph::Restore,
                                QStringLiteral("Belum ada data return"), QString(), tab);
    // Return cards all share kind 0 and a fixed 96-pixel estimate, and the card itself is the only
    // listed part because it takes tab focus.
    m_returnList =
        new LazyList(QStringLiteral("returnCards"),
                     {[this] { return int(controller().returnList().size()); },
                      [this](int index, QWidget* col) { return makeReturnCard(index, col); },
                      [](int) { return 0; }, [](int) { return 96; },
                      [](QWidget* card) { return QList<QWidget*>{card}; }},
                     m_returnBody);
    m_returnList->setObjectName(QStringLiteral("returnScroll"));
    m_returnBody->setContent(m_returnList);
    column->addWidget(m_returnBody, 1);
    connect(m_kosongkanReturn, &QPushButton::clicked, this, &PenjualanView::confirmKosongkanReturn);
    connect(m_returnList, &LazyColumn::endReached, &controller(),
            &PenjualanController::fetchMoreReturn);
    return tab;
}

QWidget* PenjualanView::buildDeletedTab() {
    auto* tab = new QWidget();
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    auto* top = new QHBoxLayout();
    m_deletedCount = text(QString(), tab, 13, QFont::DemiBold, Theme::onSurfaceVariant());
    m_deletedCount->setObjectName(QStringLiteral("deletedCountLabel"));
    top->addWidget(m_deletedCount, 1);
    m_kosongkanDeleted = smallButton(QStringLiteral("Kosongkan Semua"),
                                     QStringLiteral("kosongkanDeletedButton"), Theme::error(), tab);
    top->addWidget(m_kosongkanDeleted);
    column->addLayout(top);
    m_deletedBody = new ListBody(QStringLiteral("deleted"), GlyphIcon::Glyph::Delete,
                                 QStringLiteral("Belum ada data dihapus"), QString(), tab);
    // Deleted cards share a fixed 110-pixel estimate and list no parts: they have no buttons and
    // are not clickable.
    m_deletedList =
        new LazyList(QStringLiteral("deletedCards"),
                     {[this] { return int(controller().deletedList().size()); },
                      [this](int index, QWidget* col) { return makeDeletedCard(index, col); },
                      [](int) { return 0; }, [](int) { return 110; },
                      [](QWidget*) { return QList<QWidget*>(); }},
                     m_deletedBody);
    m_deletedList->setObjectName(QStringLiteral("deletedScroll"));
    m_deletedBody->setContent(m_deletedList);
    column->addWidget(m_deletedBody, 1);
    connect(m_kosongkanDeleted, &QPushButton::clicked, this,
            &PenjualanView::confirmKosongkanDeleted);
    connect(m_deletedList, &LazyColumn::endReached, &controller(),
            &PenjualanController::fetchMoreDeleted);
    return tab;
}

void PenjualanView::redrawPenjualan() {
    // While loading, the list is left as it is under the loading state; the next redraw after
    // loading ends decides between append and reset.
    if (controller().isLoading()) {
        m_penjualanBody->showLoading();
        return;
    }
    const auto& list = controller().penjualanList();
    if (list.isEmpty()) {
        // Forgetting the first id and count makes the next non-empty list always reset instead of
        // appending.
        m_penjualanFirst = -1;
        m_penjualanShown = 0;
        m_penjualanList->reset();
        // An empty list with a query means the search matched nothing, so the message quotes the
        // query; without a query the plain empty state shows.
        if (controller().searchQuery().isEmpty())
            m_penjualanBody->showEmpty();
        else
            m_penjualanBody->showNoResult(
                QStringLiteral("Tidak ada hasil untuk \"%1\"").arg(controller().searchQuery()));
        return;
    }
    m_penjualanBody->showContent();
    // A window of older sales added at the end keeps the view where it is.
    const qint64 first = number(list.first(), "id_penjualan");
    if (first == m_penjualanFirst && list.size() > m_penjualanShown)
        m_penjualanList->appended();
    else
        m_penjualanList->reset();
    m_penjualanFirst = first;
    m_penjualanShown = list.size();
}

void PenjualanView::redrawReturn() {
    // The count text is always refreshed, but the count and the clear-all button show only with
    // rows present and no load running.
    m_returnCount->setText(QStringLiteral("%1 data").arg(controller().returnCount()));
    const bool empty = controller().returnList().isEmpty();
    m_returnCount->setVisible(!empty && !controller().isLoading());
    m_kosongkanReturn->setVisible(!empty && !controller().isLoading());
    if (controller().isLoading()) {
        m_returnBody->showLoading();
        return;
    }
    if (empty) {
        m_returnList->reset();
        m_returnBody->showEmpty();
        return;
    }
    m_returnBody->showContent();
    // Returns keep no first-id tracking, so every content redraw rebuilds the whole column.
    m_returnList->reset();
}

void PenjualanView::redrawDeleted() {
    // Same visibility rule as the return tab: the count and clear-all button hide while loading or
    // empty.
    m_deletedCount->setText(QStringLiteral("%1 data").arg(controller().deletedCount()));
    const bool empty = controller().deletedList().isEmpty();
    m_deletedCount->setVisible(!empty && !controller().isLoading());
    m_kosongkanDeleted->setVisible(!empty && !controller().isLoading());
    if (controller().isLoading()) {
        m_deletedBody->showLoading();
        return;
    }
    if (empty) {
        m_deletedList->reset();
        m_deletedBody->showEmpty();
        return;
    }
    m_deletedBody->showContent();
    m_deletedList->reset();
}

QWidget* PenjualanView::makeSaleCard(int index, QWidget* column) {
    // The sale is copied, so the card builds from a stable map even if the controller's list
    // changes while it is being built.
    const QVariantMap sale = controller().penjualanList().at(index);
    const qint64 id = number(sale, "id_penjualan");
    QFrame* card = cardFrame(QStringLiteral("penjualanCard_%1").arg(id), column);
    // eventFilter reads this property to find the sale again when the card is clicked.
    card->setProperty("idPenjualan", id);
    card->setCursor(Qt::PointingHandCursor);
    card->installEventFilter(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout();
    top->addWidget(nomorBadge(QStringLiteral("TRX-%1").arg(id), card));
    auto* when = text(waktu(sale.value(QStringLiteral("created_at"))), card, 12, QFont::Normal,
                      Theme::onSurfaceVariant());
    when->setObjectName(QStringLiteral("saleTime"));
    top->addWidget(when);
    top->addStretch(1);
    auto* retur = smallButton(QStringLiteral("Return"), QStringLiteral("returnButton"),
                              Theme::statusOrange(), card);
    auto* hapus =
        smallButton(QStringLiteral("Hapus"), QStringLiteral("hapusButton"), Theme::error(), card);
    top->addWidget(retur);
    top->addWidget(hapus);
    layout->addLayout(top);

    // Detail lines come from the controller's cache; when none are cached the card shows only the
    // stored item count, which saleKind counts as one line.
    const QList<QVariantMap> lines = controller().detailMap().value(id);
    if (lines.isEmpty()) {
        auto* items = text(QStringLiteral("%1 item").arg(number(sale, "total_item")), card);
        items->setObjectName(QStringLiteral("saleItems"));
        layout->addWidget(items);
    } else {
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(2);
        for (int i = 0; i < lines.size(); ++i) {
            const QVariantMap& line = lines.at(i);
            grid->addWidget(text(QStringLiteral("%1.").arg(i + 1), card, 13), i, 0);
            auto* nama =
                new ElidedLabel(line.value(QStringLiteral("nama_produk")).toString(), card);
            nama->setObjectName(QStringLiteral("saleLineName"));
            grid->addWidget(nama, i, 1);
            grid->addWidget(text(QStringLiteral("%1x").arg(number(line, "jumlah")), card, 13), i,
                            2);
            auto* subtotal = text(formatRupiah(number(line, "subtotal")), card, 13);
            subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(subtotal, i, 3);
        }
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    }
    const QString member = sale.value(QStringLiteral("nama_member")).toString();
    // A sale without a member name is shown as "Umum".
    auto* memberLabel = text(member.isEmpty() ? QStringLiteral("Umum") : member, card, 12,
                             QFont::Medium, Theme::onSurfaceVariant());
    memberLabel->setObjectName(QStringLiteral("saleMember"));
    layout->addWidget(memberLabel);

    auto* summary = new QGridLayout();
    summary->setVerticalSpacing(2);
    int row = 0;
    summaryRow(summary, row++, QStringLiteral("Subtotal"),
               formatRupiah(number(sale, "total_harga")), false, card);
    // Discount, promo and PPN rows appear only for positive amounts, the same three keys saleKind
    // counts, so the card height estimate matches the rows drawn.
    if (number(sale, "diskon") > 0)
        summaryRow(summary, row++, QStringLiteral("Diskon"),
                   QStringLiteral("- ") + formatRupiah(number(sale, "diskon")), false, card);
    if (number(sale, "promo_nominal") > 0) {
        const QString kode = sale.value(QStringLiteral("promo_kode")).toString();
        summaryRow(summary, row++,
                   kode.isEmpty() ? QStringLiteral("Promo")
                                  : QStringLiteral("Promo (%1)").arg(kode),
                   QStringLiteral("- ") + formatRupiah(number(sale, "promo_nominal")), false, card);
    }
    if (number(sale, "ppn_nominal") > 0)
        summaryRow(summary, row++, QStringLiteral("PPN"),
                   QStringLiteral("+ ") + formatRupiah(number(sale, "ppn_nominal")), false, card);
    summaryRow(summary, row++, QStringLiteral("Total"), formatRupiah(totalKartu(sale)), true, card);
    summary->setColumnStretch(0, 1);
    layout->addLayout(summary);

    // The buttons capture the id, not the index or the map, and look the sale up when clicked, so
    // they act on the current list entry; if the sale is gone, the click does nothing.
    connect(retur, &QPushButton::clicked, this, [this, id] {
        for (const QVariantMap& s : controller().penjualanList()) {
            if (number(s, "id_penjualan") == id)
                return showReturn(s);
        }
    });
    connect(hapus, &QPushButton::clicked, this, [this, id] {
        for (const QVariantMap& s : controller().penjualanList()) {
            if (number(s, "id_penjualan") == id)
                return confirmDelete(s);
        }
    });
    return card;
}

QWidget* PenjualanView::makeReturnCard(int index, QWidget* column) {
    const QVariantMap ret = controller().returnList().at(index);
    const qint64 id = number(ret, "id_return");
    QFrame* card = cardFrame(QStringLiteral("returnCard_%1").arg(id), column);
    card->setProperty("idReturn", id);
    card->setCursor(Qt::PointingHandCursor);
    // Tab focus lets the keyboard reach the card, so eventFilter's Return/Space check can open it.
    card->setFocusPolicy(Qt::TabFocus);
    card->installEventFilter(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->addWidget(nomorBadge(QStringLiteral("RTN-%1").arg(id), card));
    top->addWidget(text(QStringLiteral("dari TRX-%1").arg(number(ret, "id_penjualan")), card, 13,
                        QFont::DemiBold));
    top->addStretch(1);
    top->addWidget(text(waktu(ret.value(QStringLiteral("created_at"))), card, 12, QFont::Normal,
                        Theme::onSurfaceVariant()));
    layout->addLayout(top);
    const QString alasan = ret.value(QStringLiteral("alasan")).toString();
    // An empty reason is shown as "-" so the row keeps its place in the fixed-height card.
    auto* reason = new ElidedLabel(alasan.isEmpty() ? QStringLiteral("-") : alasan, card);
    reason->setObjectName(QStringLiteral("returnAlasan"));
    layout->addWidget(reason);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(
        text(QStringLiteral("%1 item dikembalikan").arg(number(ret, "total_item")), card), 1);
    auto* refund = text(QStringLiteral("Refund: ") + formatRupiah(number(ret, "total_refund")),
                        card, 13, QFont::Bold, Theme::statusRed());
    refund->setObjectName(QStringLiteral("returnRefund"));
    bottom->addWidget(refund);
    layout->addLayout(bottom);
    return card;
}

QWidget* PenjualanView::makeDeletedCard(int index, QWidget* column) {
    const QVariantMap row = controller().deletedList().at(index);
    // No property or event filter is set, so deleted cards open nothing when clicked.
    QFrame* card =
        cardFrame(QStringLiteral("deletedCard_%1").arg(number(row, "id_deleted")), column);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->addWidget(
        nomorBadge(QStringLiteral("TRX-%1").arg(number(row, "id_penjualan_asli")), card));
    auto* bin = new QLabel(card);
    bin->setPixmap(
        GlyphIcon::pixmap(GlyphIcon::Glyph::Delete, Theme::error(), 16, card->devicePixelRatioF()));
    top->addWidget(bin);
    top->addWidget(text(QStringLiteral("Dihapus ") + waktu(row.value(QStringLiteral("deleted_at"))),
                        card, 12, QFont::Normal, Theme::onSurfaceVariant()),
                   1);
    layout->addLayout(top);
    const QString member = row.value(QStringLiteral("nama_member")).toString();
    layout->addWidget(
        text(member.isEmpty() ? QStringLiteral("Umum") : member, card, 13, QFont::DemiBold));
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(text(QStringLiteral("%1 item").arg(number(row, "total_item")), card), 1);
    auto* bayar =
        text(QStringLiteral("Bayar: ") + formatRupiah(number(row, "bayar")), card, 13, QFont::Bold);
    bayar->setObjectName(QStringLiteral("deletedBayar"));
    bottom->addWidget(bayar);
    layout->addLayout(bottom);
    return card;
}

bool PenjualanView::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QWidget*>(watched);
    // A card counts as activated by a left-button release or by Return or Space; press events pass
    // through.
    const bool activated = (event->type() == QEvent::MouseButtonRelease &&
                            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) ||
                           (event->type() == QEvent::KeyPress &&
                            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space));
    if (card && activated) {
        // The card kind is told apart by which property it carries; the row is looked up by id in
        // the current list, and an id no longer listed falls through to the default handling.
        if (card->property("idPenjualan").isValid()) {
            const qint64 id = card->property("idPenjualan").toLongLong();
            for (const QVariantMap& sale : controller().penjualanList()) {
                if (number(sale, "id_penjualan") == id) {
                    showDetail(sale);
                    // Returning true consumes the release or key press, so the opened dialog is
                    // the only reaction.
                    return true;
                }
            }
        } else if (card->property("idReturn").isValid()) {
            const qint64 id = card->property("idReturn").toLongLong();
            for (const QVariantMap& ret : controller().returnList()) {
                if (number(ret, "id_return") == id) {
                    showReturnDetail(ret);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Holds a sale for the lifetime of one dialog. A sale already held is refused; otherwise its id
// stays in m_busy until the dialog object is destroyed, which, with WA_DeleteOnClose, follows its
// closing.
bool PenjualanView::holdCard(qint64 idPenjualan, QWidget* dialog) {
    if (m_busy.contains(idPenjualan))
        return false;
    m_busy.insert(idPenjualan);
    connect(dialog, &QObject::destroyed, this, [this, idPenjualan] { m_busy.remove(idPenjualan); });
    return true;
}

void PenjualanView::showDetail(const QVariantMap& penjualan) {
    const qint64 id = number(penjualan, "id_penjualan");
    // One dialog per sale: while a detail, return or delete dialog for this sale is alive, further
    // requests are ignored.
    if (isBusy(id))
        return;
    const QList<QVariantMap> lines = controller().getDetail(id);
    auto* dialog = new PenjualanDetailDialog(penjualan, lines, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    holdCard(id, dialog);
    // The sale and its lines are captured by value so the reprint uses exactly what the dialog
    // showed.
    connect(dialog, &PenjualanDetailDialog::cetakRequested, this,
            [this, penjualan, lines] { cetak(penjualan, lines); });
    dialog->open();
}

// Parameters are taken by value so they stay alive across the co_await.
QCoro::Task<void> PenjualanView::cetak(QVariantMap penjualan, QList<QVariantMap> lines) {
    // The registry outlives this page, which may be gone when the print dialog closes.
    ServiceRegistry& registry = m_registry;
    // Without a SettingController the receipt falls back to "TOKO" with no address or phone, and
    // without an AuthController it carries no cashier name.
    QString namaToko = QStringLiteral("TOKO");
    std::optional<QString> alamat;
    std::optional<QString> telepon;
    if (const auto* settings = registry.find<SettingController>()) {
        namaToko = settings->setting().nama_perusahaan;
        alamat = settings->setting().alamat;
        telepon = settings->setting().telepon;
    }
    std::optional<QString> kasir;
    if (const auto* auth = registry.find<AuthController>())
        kasir = auth->namaUser();
    PrintResult result;
    // A thrown exception becomes a failed result, so the failure is reported through the same
    // notification as a reported failure.
    try {
        result = co_await NotaPrinter::cetakDariRiwayat(registry, alamat, telepon, namaToko, kasir,
                                                        penjualan, lines);
    } catch (const std::exception& e) {
        result = PrintResult::failed(errorText(e));
    }
    // Only a Failed status is reported; any other outcome passes silently.
    if (result.status == PrintResult::Status::Failed)
        notify::error(registry, "[Penjualan]",
                      QStringLiteral("Nota TRX-%1 gagal dicetak: %2")
                          .arg(number(penjualan, "id_penjualan"))
                          .arg(result.error));
}

void PenjualanView::showReturn(const QVariantMap& penjualan) {
    const qint64 id = number(penjualan, "id_penjualan");
    if (isBusy(id))
        return;
    const QList<QVariantMap> lines = controller().getDetail(id);
    // A sale with no detail lines has nothing to return, so the user is told and no dialog opens.
    if (lines.isEmpty()) {
        notify::info(m_registry, QStringLiteral("Tidak ada item untuk di-return"));
        return;
    }
    auto* dialog = new ReturnDialog(id, lines, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    holdCard(id, dialog);
    // The dialog reports only the reason and the chosen lines; the sale id comes from the capture.
    connect(dialog, &ReturnDialog::prosesRequested, this,
            [this, id](const QString& alasan, const QList<QVariantMap>& chosen) {
                controller().prosesReturn(alasan, id, chosen);
            });
    dialog->open();
}

void PenjualanView::confirmDelete(const QVariantMap& penjualan) {
    const qint64 id = number(penjualan, "id_penjualan");
    if (isBusy(id))
        return;
    ConfirmDialog* question = ConfirmDialog::ask(
        this, QStringLiteral("hapusPenjualanDialog"), QStringLiteral("Hapus Penjualan?"),
        QStringLiteral("Data penjualan TRX-%1 akan dihapus dan dicatat di riwayat dihapus.")
            .arg(id),
        QStringLiteral("Hapus"), [this, penjualan] { controller().hapusPenjualan(penjualan); });
    // The hold covers the confirmation question, so the same sale cannot be asked about twice or
    // opened elsewhere while it is pending.
    holdCard(id, question);
}

void PenjualanView::showReturnDetail(const QVariantMap& ret) {
    const qint64 id = number(ret, "id_return");
    // Return details take no busy hold, so several may be open at once; the lines are fetched from
    // the controller for the id when the dialog opens.
    auto* dialog = new ReturnDetailDialog(id, controller().getReturnDetail(id), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PenjualanView::confirmKosongkanReturn() {
    // Clearing removes all returns permanently and runs only after the user confirms.
    ConfirmDialog::ask(this, QStringLiteral("kosongkanReturnDialog"),
                       QStringLiteral("Kosongkan Riwayat Return?"),
                       QStringLiteral("Semua data return akan dihapus permanen."),
                       QStringLiteral("Kosongkan"), [this] { controller().kosongkanReturn(); });
}

void PenjualanView::confirmKosongkanDeleted() {
    // Clears the whole deleted-sales history permanently, again only after confirmation.
    ConfirmDialog::ask(
        this, QStringLiteral("kosongkanDeletedDialog"), QStringLiteral("Kosongkan Riwayat?"),
        QStringLiteral("Semua data penjualan yang dihapus akan dihapus permanen dari riwayat ini."),
        QStringLiteral("Kosongkan"), [this] { controller().kosongkanDeleted(); });
}
