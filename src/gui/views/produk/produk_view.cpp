/*
 * Builds the product page: header buttons, a search field with an optional scan action, a category
 * drop-down and filter chips, a selection bar, a counter with Reset, and a card holding the row
 * list. User actions and controller signals change m_state or the list held by m_logic, then call
 * refresh(). refresh() asks m_logic for the shown rows in m_shown and syncs the chips, drop-down,
 * counter and selection bar. It then shows a loading, empty or no-result state, or rebuilds the
 * rows, which makeRow() creates on demand as the view scrolls. Sales figures and search text are
 * computed on the thread pool in coroutines guarded by a QPointer. m_batch holds list changes back
 * during a bulk delete.
 */
#include "gui/views/produk/produk_view.h"

#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/produk/produk_form_dialog.h"
#include "gui/views/produk/produk_row.h"
#include "gui/views/produk/produk_row_list.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/dialog_buttons.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/list_body.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/scroll_area.h"
#include "gui/widgets/search_field.h"
#include "print/barcode_printer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

using Glyph = GlyphIcon::Glyph;

namespace {

// Warning shown by showFormDialog() when no category exists, since every product form needs one.
const QString kNoKategori = QStringLiteral("Tambah kategori dulu sebelum menambah produk!");

QString chipObjectName(const QString& key) {
    // A chip with an empty key gets the suffix "semua", so each chip still has its own object
    // name.
    return QStringLiteral("filterChip_") + (key.isEmpty() ? QStringLiteral("semua") : key);
}

// A flat text button used for Reset and the footer's paging links.
QPushButton* linkButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(Theme::css(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: @seed; padding: 4px 8px; "
        "font-weight: 600; }"
        "QPushButton:hover { background: @seedTint; border-radius: 6px; }")));
    return button;
}

} // namespace

ProdukView::ProdukView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_produk(registry, parent),
      m_kategori(registry, parent) {
    setObjectName(QStringLiteral("produkView"));
    // The product list reaches m_logic before any widget is built, so the first refresh() below
    // already works on it.
    setProdukList();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addSpacing(4);
    column->addWidget(buildSearch());
    column->addWidget(buildFilterBar());
    column->addWidget(buildSelectionBar());
    column->addWidget(buildCounterRow());
    column->addWidget(buildTable(), 1);

    connect(&produkController(), &ProdukController::produkListChanged, this,
            &ProdukView::onProdukListChanged);
    // A sale changed the stock; figures on show are brought up to date as well.
    connect(&produkController(), &ProdukController::stokChanged, this, [this] {
        // Under a sales chip the figures are read again; the refresh that follows draws the new
        // stock at once.
        if (ProdukListLogic::isSalesFilter(m_state.activeFilter))
            fetchSalesData();
        onProdukListChanged();
    });
    connect(&produkController(), &ProdukController::isLoadingChanged, this, [this] {
        // During a bulk delete this change is left to the single catch-up that confirmBulkDelete()
        // runs after the call returns.
        if (!m_batch)
            refresh();
    });
    connect(&kategoriController(), &KategoriController::kategoriListChanged, this,
            &ProdukView::onKategoriListChanged);
    // Fills the category names and the drop-down, and makes the page's first refresh().
    onKategoriListChanged();
    // The sales figures are summed on the thread pool as the page opens, so a sales chip sorts
    // by them at once; the chip reads them again and sorts anew if they changed meanwhile.
    fetchSalesData();
}

ProdukView::~ProdukView() = default;

QWidget* ProdukView::buildHeader() {
    auto* header = new PageHeader(Glyph::Inventory, QStringLiteral("Data Produk"),
                                  QStringLiteral("Kelola produk & stok barang"), this);
    auto* tambah = new QPushButton(GlyphIcon::icon(Glyph::Add, Qt::white, 20),
                                   QStringLiteral("Tambah Produk"));
    tambah->setObjectName(QStringLiteral("tambahProdukButton"));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);

    auto* refresh = GlyphIcon::toolButton(Glyph::Refresh, Theme::seed(), QStringLiteral("Refresh"),
                                          QStringLiteral("refreshButton"), nullptr, 22);
    header->addTrailingWidget(refresh);

    m_pilihButton = new QPushButton(GlyphIcon::icon(Glyph::CheckBox, Theme::seed(), 18),
                                    QStringLiteral("Pilih"));
    m_pilihButton->setObjectName(QStringLiteral("pilihButton"));
    m_pilihButton->setCursor(Qt::PointingHandCursor);
    header->addTrailingWidget(m_pilihButton);

    connect(tambah, &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(refresh, &QToolButton::clicked, this, [this] { produkController().fetchProduk(); });
    // Either direction goes through setSelectMode(), which empties the current selection.
    connect(m_pilihButton, &QPushButton::clicked, this, [this] { setSelectMode(!m_selectMode); });
    return header;
}

QWidget* ProdukView::buildSearch() {
    m_search = new SearchField(QStringLiteral("Cari nama, kode produk, barcode, merk..."), this);
    m_search->setObjectName(QStringLiteral("produkSearchField"));
    m_scanSearch = m_search->addAction(GlyphIcon::icon(Glyph::BarcodeScanner, Theme::seed()),
                                       QLineEdit::TrailingPosition);
    m_scanSearch->setObjectName(QStringLiteral("scanSearchAction"));
    nameActionButton(m_search, m_scanSearch, QStringLiteral("scanBarcodeButton"),
                     QStringLiteral("Scan Barcode"));

    connect(m_search, &QLineEdit::textChanged, this, &ProdukView::setSearchText);
    connect(m_scanSearch, &QAction::triggered, this, [this] {
        if (!m_scanLauncher)
            return;
        QPointer<ProdukView> self(this);
        // The scanner may answer after the view is gone; the QPointer guards that. A blank code
        // leaves the search as it is, and setText() reaches setSearchText() through textChanged.
        m_scanLauncher(window(), [self](const QString& code) {
            if (self && !code.trimmed().isEmpty())
                self->m_search->setText(code);
        });
    });
    // Run once the action exists, so the clear and scan actions start in the right visibility.
    refreshSearchActions();
    return m_search;
}

QWidget* ProdukView::buildFilterBar() {
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("filterBar"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("filterBarContent"));
    content->setStyleSheet(Theme::css(QStringLiteral(
        "QPushButton[chip=\"true\"] { background: white; color: @onSurfaceStrong; border: 1px "
        "solid "
        "@outlineVariant; border-radius: 15px; padding: 6px 16px; font-weight: 500; }"
        "QPushButton[chip=\"true\"]:hover { background: @seedTint; }"
        "QPushButton[chip=\"true\"]:checked { background: @seed; color: white; "
        "border-color: @seed; font-weight: 600; }"
        "QComboBox#kategoriFilterCombo { border-radius: 15px; padding: 5px 12px; "
        "min-width: 170px; }"
        "QComboBox#kategoriFilterCombo[active=\"true\"] { background: @seedContainer; "
        "border: 1px solid @seed; color: @seed; font-weight: 600; }")));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(8);

    m_kategoriCombo = new QComboBox(content);
    m_kategoriCombo->setObjectName(QStringLiteral("kategoriFilterCombo"));
    m_kategoriCombo->setAccessibleName(QStringLiteral("Kategori"));
    m_kategoriCombo->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_kategoriCombo);
    row->addSpacing(4);

    // Each chip keeps its key in "filterKey"; refresh() checks exactly the chip whose key equals
    // m_state.activeFilter.
    for (const ProdukFilterChip& chip : ProdukListLogic::filterChips()) {
        auto* button = new QPushButton(chip.text, content);
        button->setObjectName(chipObjectName(chip.key));
        button->setProperty("chip", true);
        button->setProperty("filterKey", chip.key);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        const QString key = chip.key;
        // A sales chip also starts a new sales read. refresh() sorts with the figures at hand, and
        // fetchSalesData() refreshes again only if they turn out different.
        connect(button, &QPushButton::clicked, this, [this, key] {
            m_state.setActiveFilter(key);
            if (ProdukListLogic::isSalesFilter(key))
                fetchSalesData();
            refresh();
        });
        m_chips.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    scroll->setWidget(content);
    scroll->setFixedHeight(content->sizeHint().height() + 12);

    connect(m_kategoriCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Item 0, "Semua Kategori", carries no data, so its invalid QVariant clears the category
        // filter; every other item carries a category id.
        const QVariant id = m_kategoriCombo->itemData(index);
        m_state.setKategoriFilter(id.isValid() ? std::optional<qint64>(id.toLongLong())
                                               : std::nullopt);
        refresh();
    });
    return scroll;
}

QWidget* ProdukView::buildSelectionBar() {
    m_selectionBar = new QFrame(this);
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    m_selectionBar->setAttribute(Qt::WA_StyledBackground, true);
    m_selectionBar->setStyleSheet(QStringLiteral(
        "#selectionBar { background: #E8F0F8; border: 1px solid #C9DAEA; border-radius: 10px; }"
        "QPushButton { padding: 7px 14px; }"));
    auto* row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(12);

    m_pilihSemua = new QCheckBox(QStringLiteral("Pilih Semua"), m_selectionBar);
    m_pilihSemua->setObjectName(QStringLiteral("pilihSemuaCheck"));
    m_pilihSemua->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_pilihSemua);

    m_selectionInfo = new QLabel(m_selectionBar);
    m_selectionInfo->setObjectName(QStringLiteral("selectionInfo"));
    m_selectionInfo->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceStrong; font-weight: 500;")));
    row->addWidget(m_selectionInfo);
    row->addStretch(1);

    m_cetakSelected = new QPushButton(GlyphIcon::icon(Glyph::Print, Theme::seed(), 18), QString(),
                                      m_selectionBar);
    m_cetakSelected->setObjectName(QStringLiteral("cetakSelectedButton"));
    m_cetakSelected->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_cetakSelected);

    m_hapusSelected =
        new QPushButton(GlyphIcon::icon(Glyph::Delete, Qt::white, 18), QString(), m_selectionBar);
    m_hapusSelected->setObjectName(QStringLiteral("hapusSelectedButton"));
    m_hapusSelected->setCursor(Qt::PointingHandCursor);
    Theme::setDanger(m_hapusSelected);
    row->addWidget(m_hapusSelected);

    // clicked fires only on user input, so the setChecked() in refreshSelectionBar() does not call
    // togglePilihSemua() again.
    connect(m_pilihSemua, &QCheckBox::clicked, this, &ProdukView::togglePilihSemua);
    connect(m_cetakSelected, &QPushButton::clicked, this, &ProdukView::cetakSelected);
    connect(m_hapusSelected, &QPushButton::clicked, this, &ProdukView::confirmBulkDelete);
    // refreshSelectionBar() shows the bar whenever select mode is on.
    m_selectionBar->hide();
    return m_selectionBar;
}

QWidget* ProdukView::buildCounterRow() {
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("counterRow"));
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(8);
    m_counter = new QLabel(widget);
    m_counter->setObjectName(QStringLiteral("counterLabel"));
    m_counter->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceVariant; font-size: 13px;")));
    row->addWidget(m_counter);
    row->addStretch(1);
    m_reset = linkButton(QStringLiteral("Reset"), QStringLiteral("resetButton"), widget);
    row->addWidget(m_reset);
    // Reset clears the filters and search state held in m_state. The search field's own text is
    // left as it is.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_state.reset();
        refresh();
    });
    return widget;
}

QWidget* ProdukView::buildTable() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("produkTable"));
    card->setStyleSheet(Theme::css(QStringLiteral(
        "#produkTable { background: white; border: 1px solid @outlineVariant; border-radius: 12px; "
        "}"
        "ProdukRow { background: white; border: none; border-bottom: 1px solid @divider; "
        "border-left: 3px solid transparent; }"
        "ProdukRow[alternate=\"true\"] { background: @surfaceAlternate; }"
        "ProdukRow[selected=\"true\"] { background: #E6EFF8; border-left: 3px solid @seed; }"
        "#produkFooter { background: white; }"
        "#rowActions QToolButton { border: none; border-radius: 6px; padding: 6px; "
        "background: transparent; }"
        "#rowActions QToolButton:hover { background: rgba(0, 0, 0, 18); }"
        "#rowActions QToolButton:pressed { background: rgba(0, 0, 0, 30); }")));
    m_tableLayout = new QVBoxLayout(card);
    m_tableLayout->setContentsMargins(1, 1, 1, 1);
    m_tableLayout->setSpacing(0);
    // Starts without the check column; setSelectMode() swaps in a matching header when the mode
    // changes.
    m_tableHeader = ProdukRow::header(false, card);
    m_tableLayout->addWidget(m_tableHeader);

    // ListBody switches between loading, empty, no-result and content states; refresh() picks
    // among them.
    m_body = new ListBody(QStringLiteral("produk"), Glyph::Inventory,
                          QStringLiteral("Belum ada data produk"),
                          QStringLiteral("Tambah Sekarang"), card);
    connect(m_body->empty()->button(), &QPushButton::clicked, this, [this] { showFormDialog(); });

    m_scroll = new ScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("produkScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The headings follow the scroll bar coming and going, so columns stay under them.
    m_scroll->verticalScrollBar()->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() gives the scroll area ownership.
    m_rowList = new ProdukRowList();
    m_scroll->setWidget(m_rowList);
    // setWidget() makes the content paint the window colour; the card's white should show.
    m_rowList->setAutoFillBackground(false);
    // Every scroll step asks the row list for the rows now in view.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ProdukView::updateVisibleRows);
    m_body->setContent(m_scroll);
    m_tableLayout->addWidget(m_body, 1);
    return card;
}

bool ProdukView::eventFilter(QObject* watched, QEvent* event) {
    if (m_scroll && watched == m_scroll->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateHeaderInset();
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateVisibleRows();
    // The events go on to their targets; nothing is consumed here.
    return QWidget::eventFilter(watched, event);
}

void ProdukView::updateVisibleRows() {
    // A couple of rows beyond each edge are built too, so scrolling shows no gaps.
    const int margin = 2 * ProdukRowList::kRowHeight;
    // Example: scroll value 920 and viewport height 600 give showRange(736, 968), which builds
    // rows 8 to 18 while rows 10 to 16 are visible.
    m_rowList->showRange(m_scroll->verticalScrollBar()->value() - margin,
                         m_scroll->viewport()->height() + 2 * margin);
}

QList<Produk> ProdukView::displayedProduk() const {
    QList<Produk> displayed;
    // The first m_shown.displayed entries of m_shown.rows are positions in m_logic's list, read in
    // display order.
    for (int i = 0; i < m_shown.displayed; ++i)
        displayed.append(m_logic.produkAt(m_shown.rows[std::size_t(i)]));
    return displayed;
}

ProdukRow* ProdukView::showRow(int index) {
    // Out-of-range indexes give null without scrolling.
    if (index < 0 || index >= m_rowList->rowCount())
        return nullptr;
    const QRect rect = m_rowList->rowRect(index);
    // A vertical margin of half the row height around the row's centre brings the whole row into
    // view.
    m_scroll->ensureVisible(0, rect.center().y(), 0, rect.height() / 2);
    updateVisibleRows();
    // The row exists only because updateVisibleRows() has just built the range around it.
    return m_rowList->builtRow(index);
}

void ProdukView::updateHeaderInset() {
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    ProdukRow::setHeaderInset(m_tableHeader, bar->isVisible() ? bar->width() : 0);
}

void ProdukView::setScanLauncher(BarcodeInputField::ScanLauncher launcher) {
    m_scanLauncher = std::move(launcher);
    // The scan action stays hidden until a launcher is set.
    refreshSearchActions();
}

QCoro::Task<void> ProdukView::fetchSalesData() {
    QPointer<ProdukView> self(this);
    // Each call takes a new read number, and only the result of the newest read is applied.
    const quint64 read = ++m_latestSalesRead;
    const std::optional<QHash<qint64, qint64>> salesData =
        co_await produkController().loadSalesData();
    // A failed read has already shown its toast and the old figures stay; a read overtaken by a
    // newer one is dropped.
    if (!self || read != m_latestSalesRead || !salesData)
        co_return;
    // Equal figures skip the refresh, so a sale that leaves the totals unchanged rebuilds no rows.
    if (*salesData == m_logic.salesData())
        co_return;
    m_logic.setSalesData(*salesData);
    // Only a sales chip sorts by these figures, so other filters need no redraw.
    if (ProdukListLogic::isSalesFilter(m_state.activeFilter))
        refresh();
}

void ProdukView::onProdukListChanged() {
    // Inside a bulk delete, list changes are only marked, and one rebuild follows the whole batch.
    if (m_batch) {
        m_listDirty = true;
        return;
    }
    m_listDirty = false;
    setProdukList();
    refresh();
}

void ProdukView::setProdukList() {
    m_logic.setProdukList(produkController().produkList());
    // The list opens in load order, which needs no preparation; the search text of 100,000
    // products takes a noticeable moment, so it is made on the pool while the page is looked at
    // and the first keystroke finds it ready.
    prepareSearchText();
}

QCoro::Task<void> ProdukView::prepareSearchText() {
    // The list and its generation are taken before the await, so the text handed back is tagged
    // with the list it came from.
    QPointer<ProdukView> self(this);
    const QList<Produk> list = m_logic.produkList();
    const quint64 generation = m_logic.generation();
    // An empty list needs no search text.
    if (list.isEmpty())
        co_return;
    // A named future: g++ 12 mishandles temporaries made inside a co_await expression.
    QFuture<ProdukListLogic::SearchText> prepared =
        QtConcurrent::run([list] { return ProdukListLogic::searchTextOf(list); });
    ProdukListLogic::SearchText text = co_await prepared;
    // A view destroyed while the worker ran gets nothing.
    if (self)
        self->m_logic.adoptSearchText(generation, std::move(text));
}

void ProdukView::onKategoriListChanged() {
    m_kategoriNames.clear();
    for (const Kategori& kategori : kategoriController().kategoriList())
        m_kategoriNames.insert(kategori.id_kategori.value_or(0), kategori.nama_kategori);

    // A chosen category that has gone leaves the filter.
    if (m_state.kategoriFilter && !m_kategoriNames.contains(*m_state.kategoriFilter))
        m_state.setKategoriFilter(std::nullopt);

    {
        // Clearing and refilling the combo would emit currentIndexChanged and change the filter
        // halfway through. The blocker holds those signals back, and refresh() below sets the
        // index.
        const QSignalBlocker blocker(m_kategoriCombo);
        m_kategoriCombo->clear();
        m_kategoriCombo->addItem(QStringLiteral("Semua Kategori"));
        for (const Kategori& kategori : kategoriController().kategoriList())
            m_kategoriCombo->addItem(kategori.nama_kategori,
                                     QVariant::fromValue(kategori.id_kategori.value_or(0)));
    }
    // refresh() puts the drop-down back on the chosen category.
    refresh();
}

void ProdukView::setSearchText(const QString& text) {
    m_state.setSearch(text);
    refreshSearchActions();
    refresh();
}

void ProdukView::refreshSearchActions() {
    // The clear action shows only while there is a query. The scan action shows only when the
    // query is empty and a launcher exists.
    const bool searching = !m_state.searchQuery.isEmpty();
    m_search->clearAction()->setVisible(searching);
    m_scanSearch->setVisible(!searching && bool(m_scanLauncher));
}

void ProdukView::setSelectMode(bool on) {
    m_selectMode = on;
    // Entering or leaving select mode starts from an empty selection.
    m_selectedIds.clear();
    m_pilihButton->setText(on ? QStringLiteral("Batal") : QStringLiteral("Pilih"));
    m_pilihButton->setIcon(on ? GlyphIcon::icon(Glyph::Close, Theme::seed(), 18)
                              : GlyphIcon::icon(Glyph::CheckBox, Theme::seed(), 18));
    // The new header is made on the card and takes the old one's place in the layout. The old
    // header is deleted later, after the current event.
    QWidget* header = ProdukRow::header(on, m_tableHeader->parentWidget());
    m_tableLayout->replaceWidget(m_tableHeader, header);
    m_tableHeader->deleteLater();
    m_tableHeader = header;
    header->show();
    // The new header has no inset yet, so it takes the scroll bar's width now.
    updateHeaderInset();
    // Rows are rebuilt so they gain or lose their check boxes.
    refresh();
}

QList<qint64> ProdukView::pilihSemuaIds() const {
    QList<qint64> ids;
    // Takes the products that match the search query from searchRows(), not the displayed rows in
    // m_shown, and skips products with no id.
    for (const int row : m_logic.searchRows(m_state.searchQuery)) {
        if (const auto& id = m_logic.produkAt(row).id_produk)
            ids.append(*id);
    }
    return ids;
}

void ProdukView::togglePilihSemua() {
    const QList<qint64> ids = pilihSemuaIds();
    // When every matching id is already chosen, all of them are unticked; otherwise all are added.
    // Ids outside the matching set stay as they are.
    const bool allChosen =
        !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(),
                                      [this](qint64 id) { return m_selectedIds.contains(id); });
    for (const qint64 id : ids) {
        if (allChosen)
            m_selectedIds.remove(id);
        else
            m_selectedIds.insert(id);
    }
    refreshSelectionBar();
    // Only built rows are updated here; rows built later read m_selectedIds in makeRow().
    for (ProdukRow* row : m_rowList->builtRows())
        row->setSelected(m_selectedIds.contains(row->idProduk()));
}

void ProdukView::toggleSelected(qint64 idProduk) {
    // remove() returns false when the id was not chosen, which turns the call into an insert.
    if (!m_selectedIds.remove(idProduk))
        m_selectedIds.insert(idProduk);
    refreshSelectionBar();
    for (ProdukRow* row : m_rowList->builtRows()) {
        if (row->idProduk() == idProduk)
            row->setSelected(m_selectedIds.contains(idProduk));
    }
}

void ProdukView::refreshSelectionBar() {
    m_selectionBar->setVisible(m_selectMode);
    if (!m_selectMode)
        return;
    const QList<qint64> ids = pilihSemuaIds();
    // An empty match list never ticks "Pilih Semua", even with products chosen.
    const bool ticked = !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [this](qint64 id) {
        return m_selectedIds.contains(id);
    });
    m_pilihSemua->setChecked(ticked);
    m_pilihSemua->setText(ticked ? QStringLiteral("Batal Semua") : QStringLiteral("Pilih Semua"));
    const auto count = m_selectedIds.size();
    m_selectionInfo->setText(count == 0 ? QStringLiteral("Pilih produk")
                                        : QStringLiteral("%1 dipilih").arg(count));
    m_cetakSelected->setText(QStringLiteral("Cetak (%1)").arg(count));
    m_hapusSelected->setText(QStringLiteral("Hapus (%1)").arg(count));
    // The print and delete buttons appear only when at least one product is chosen.
    m_cetakSelected->setVisible(count > 0);
    m_hapusSelected->setVisible(count > 0);
}

void ProdukView::refresh() {
    // Recomputes the shown rows into m_shown before anything below reads them.
    m_logic.shownList(m_state, m_shown);

    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterKey").toString() == m_state.activeFilter);
    const bool kategoriActive = m_state.kategoriFilter.has_value();
    const int kategoriIndex =
        kategoriActive ? m_kategoriCombo->findData(QVariant::fromValue(*m_state.kategoriFilter))
                       : 0;
    if (m_kategoriCombo->currentIndex() != kategoriIndex) {
        // Blocked so that setting the index does not re-enter the currentIndexChanged handler and
        // refresh again.
        const QSignalBlocker blocker(m_kategoriCombo);
        m_kategoriCombo->setCurrentIndex(qMax(0, kategoriIndex));
    }
    if (m_kategoriCombo->property("active").toBool() != kategoriActive) {
        // The style sheet selects on [active="true"], so the combo must be repolished to restyle
        // after the property changes.
        m_kategoriCombo->setProperty("active", kategoriActive);
        Theme::repolish(m_kategoriCombo);
    }

    m_counter->setText(ProdukListLogic::counterText(m_state, m_shown));
    m_reset->setVisible(ProdukListLogic::showsReset(m_state));
    refreshSelectionBar();

    // Checked in this order: loading, no products at all, no match, and only then rows.
    if (produkController().isLoading()) {
        m_body->showLoading();
        return;
    }
    if (m_logic.produkList().isEmpty()) {
        m_body->showEmpty();
        return;
    }
    if (m_shown.count() == 0) {
        m_body->showNoResult(ProdukListLogic::emptyText(m_state.searchQuery));
        return;
    }
    rebuildRows();
    m_body->showContent();
}

std::optional<QString> ProdukView::kategoriName(qint64 idKategori) const {
    const auto it = m_kategoriNames.constFind(idKategori);
    if (it == m_kategoriNames.cend())
        return std::nullopt;
    return *it;
}

ProdukRow* ProdukView::makeRow(int index, QWidget* parent) {
    // Row index 0 shows number 1; odd indexes get the alternate background.
    const int at = m_shown.rows[std::size_t(index)];
    const Produk& produk = m_logic.produkAt(at);
    std::optional<ProdukRow::SoldTag> tag;
    if (ProdukListLogic::isSalesFilter(m_state.activeFilter))
        tag = ProdukRow::SoldTag{m_logic.unitsSold(at),
                                 m_state.activeFilter == ProdukListLogic::kTerlaris};
    const qint64 id = produk.id_produk.value_or(0);
    auto* row = new ProdukRow(produk, index + 1, kategoriName(produk.id_kategori), tag,
                              m_selectMode, m_selectedIds.contains(id), index % 2 == 1, parent);
    connect(row, &ProdukRow::toggleRequested, this, &ProdukView::toggleSelected);
    // Each lambda holds its own copy of the product, so edit, delete and print do not depend on
    // the row that emitted the signal.
    connect(row, &ProdukRow::editRequested, this, [this, produk] { showFormDialog(produk); });
    connect(row, &ProdukRow::deleteRequested, this, [this, produk] { confirmDelete(produk); });
    connect(row, &ProdukRow::cetakRequested, this, [this, produk] { cetak({produk}); });
    return row;
}

QWidget* ProdukView::makeFooter() {
    const ProdukListFooter footer = ProdukListLogic::footer(m_shown);
    // With no footer kind, setRows() gets null and sizeHint() counts no footer height.
    if (footer.kind == ProdukListFooter::Kind::None)
        return nullptr;
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("produkFooter"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addStretch(1);
    if (footer.kind == ProdukListFooter::Kind::More) {
        auto* more = linkButton(footer.moreText(), QStringLiteral("moreButton"), bar);
        auto* all = linkButton(footer.allText(), QStringLiteral("allButton"), bar);
        row->addWidget(more);
        row->addWidget(all);
        // The shown count is taken when the footer is built, so "all" expands to the count of that
        // refresh.
        const int count = m_shown.count();
        connect(more, &QPushButton::clicked, this, [this] {
            m_state.showMore();
            refresh();
        });
        connect(all, &QPushButton::clicked, this, [this, count] {
            m_state.showAll(count);
            refresh();
        });
    } else {
        auto* collapse =
            linkButton(ProdukListFooter::collapseText(), QStringLiteral("collapseButton"), bar);
        row->addWidget(collapse);
        connect(collapse, &QPushButton::clicked, this, [this] {
            m_state.collapse();
            refresh();
        });
    }
    row->addStretch(1);
    return bar;
}

void ProdukView::rebuildRows() {
    // Paging further down keeps the place in the list; any other change starts at the top.
    const bool keepPlace = m_shown.displayed > m_lastDisplayed && m_lastDisplayed > 0;
    m_lastDisplayed = m_shown.displayed;

    m_rowList->setRows(
        m_shown.displayed, [this](int index, QWidget* parent) { return makeRow(index, parent); },
        makeFooter());
    // Let the scroll area take the new height at once, so the rows in view can be built now.
    const QSize viewport = m_scroll->viewport()->size();
    // The row list is resized by hand so that the range computed just below already covers the new
    // rows.
    m_rowList->resize(viewport.width(), qMax(viewport.height(), m_rowList->minimumHeight()));
    if (!keepPlace)
        m_scroll->verticalScrollBar()->setValue(0);
    updateVisibleRows();
}

void ProdukView::showFormDialog(const std::optional<Produk>& existing) {
    const QList<Kategori>& kategoriList = kategoriController().kategoriList();
    // Every product form needs a category, so without one only a warning is shown.
    if (kategoriList.isEmpty()) {
        notify::peringatan(m_registry, kNoKategori);
        return;
    }
    auto* dialog = new ProdukFormDialog(kategoriList, existing, m_scanLauncher, this);
    dialog->setObjectName(QStringLiteral("produkFormDialog"));
    // The dialog deletes itself on close; its submitted signal decides between update and add.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ProdukFormDialog::submitted, this, [this](const Produk& produk, bool editing) {
        if (editing)
            produkController().updateProduk(produk);
        else
            produkController().addProduk(produk);
    });
    dialog->open();
}

void ProdukView::confirmDelete(const Produk& produk) {
    // A product without an id is passed on as id 0.
    const qint64 id = produk.id_produk.value_or(0);
    ConfirmDialog::ask(this, QStringLiteral("hapusProdukDialog"), QStringLiteral("Hapus Produk?"),
                       QStringLiteral("Yakin hapus \"%1\"?").arg(produk.nama_produk),
                       QStringLiteral("Hapus"),
                       [this, id] { produkController().deleteProduk(id); });
}

void ProdukView::confirmBulkDelete() {
    ConfirmDialog::ask(
        this, QStringLiteral("hapusProdukBulkDialog"), QStringLiteral("Hapus Produk?"),
        QStringLiteral("Yakin hapus %1 produk yang dipilih?").arg(m_selectedIds.size()),
        QStringLiteral("Hapus"), [this] {
            // The ids are copied and sorted before setSelectMode(false) empties m_selectedIds.
            QList<qint64> ids = m_selectedIds.values();
            std::sort(ids.begin(), ids.end());
            setSelectMode(false);
            // Any list or loading change reported during the call only marks m_listDirty, and one
            // rebuild or refresh follows.
            m_batch = true;
            produkController().deleteProdukList(ids);
            m_batch = false;
            if (m_listDirty)
                onProdukListChanged();
            else
                refresh();
        });
}

void ProdukView::cetakSelected() {
    QList<Produk> selected;
    // Walks the controller's full list, so chosen products print in list order, including products
    // that have no built row.
    for (const Produk& produk : produkController().produkList()) {
        if (produk.id_produk && m_selectedIds.contains(*produk.id_produk))
            selected.append(produk);
    }
    cetak(selected);
}

void ProdukView::cetak(const QList<Produk>& produk) {
    BarcodePrinter::cetakBarcode(m_registry, produk);
}
