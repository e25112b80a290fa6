#include "gui/views/transaksi/keranjang_table.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A small round icon button of the quantity controls.
QToolButton* roundButton(const QString& icon, const QColor& color, const QString& name,
                         const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Theme::namedIcon(icon, color, 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(30, 30);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

KeranjangTable::KeranjangTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keranjang"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("cartStack"));
    m_empty = buildEmptyState();
    m_cartPage = buildCartPage();
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_cartPage);
    column->addWidget(m_stack);
    setCart({}, 0);
}

QWidget* KeranjangTable::buildEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("emptyCart"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("emptyCartIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Theme::namedIcon(QStringLiteral("shopping_cart"), QColor(0xB7, 0xBE, 0xC8), 72)
                        .pixmap(72, 72, QIcon::Normal));
    column->addWidget(icon);
    column->addSpacing(8);
    auto* title = new QLabel(QStringLiteral("Keranjang kosong"), page);
    title->setObjectName(QStringLiteral("emptyCartTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Theme::font(17, QFont::DemiBold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceStrong;")));
    column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Scan barcode atau cari produk di atas"), page);
    hint->setObjectName(QStringLiteral("emptyCartHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(Theme::font(13, QFont::Normal));
    hint->setStyleSheet(Theme::css(QStringLiteral("color: @outline;")));
    column->addWidget(hint);
    column->addStretch(1);
    return page;
}

QWidget* KeranjangTable::buildCartPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("cartPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_table = new QTableWidget(0, ColumnCount, page);
    m_table->setObjectName(QStringLiteral("cartTable"));
    m_table->setAccessibleName(QStringLiteral("Keranjang"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Item"), QStringLiteral("Harga"),
         QStringLiteral("Diskon"), QStringLiteral("Qty"), QStringLiteral("Subtotal"), QString()});
    // Reached with Tab only, so a tap on the cart leaves the focus in the search field, where a
    // barcode reader types; a keyboard or screen reader user changes the current line with the
    // keys the line's buttons stand for.
    m_table->setFocusPolicy(Qt::TabFocus);
    m_table->installEventFilter(this);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(38);
    header->setDefaultAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(ItemColumn, QHeaderView::Stretch);
    const std::pair<Column, int> widths[] = {{NomorColumn, 40},     {HargaColumn, 96},
                                             {DiskonColumn, 88},    {QtyColumn, 140},
                                             {SubtotalColumn, 108}, {HapusColumn, 44}};
    for (const auto& [columnIndex, width] : widths)
        header->resizeSection(columnIndex, width);
    for (const Column right : {HargaColumn, DiskonColumn, SubtotalColumn}) {
        auto* item = new QTableWidgetItem(m_table->horizontalHeaderItem(right)->text());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setHorizontalHeaderItem(right, item);
    }
    for (const Column centred : {NomorColumn, QtyColumn}) {
        auto* item = new QTableWidgetItem(m_table->horizontalHeaderItem(centred)->text());
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setHorizontalHeaderItem(centred, item);
    }
    m_table->setStyleSheet(Theme::css(QStringLiteral(
        "QTableWidget { background: white; alternate-background-color: @surfaceAlternate; border: "
        "none; }"
        "QTableWidget::item { padding: 0 8px; border: none; }"
        "QHeaderView::section { background: #F1F4F8; color: @onSurfaceVariant; border: none; "
        "border-bottom: 1px solid #E3E7ED; padding: 0 8px; font-size: 12px; font-weight: 600; }"
        "QToolButton { border: 1px solid @outlineVariant; border-radius: 15px; background: white; }"
        "QToolButton:hover { background: @seedTint; }"
        "QToolButton#kurangButton { border-color: #F1C4BE; }"
        "QToolButton#kurangButton:hover { background: @statusRedLight; }"
        "QToolButton#tambahButton { border-color: #BFE3CD; }"
        "QToolButton#tambahButton:hover { background: @statusGreenLight; }"
        "QToolButton#hapusItemButton { border: none; background: transparent; }"
        "QToolButton#hapusItemButton:hover { background: @statusRedLight; }"
        "QPushButton#jumlahButton { border: 1px solid #C9D3DE; border-radius: 6px; "
        "background: white; color: @onSurface; padding: 0; min-width: 40px; max-width: 40px; "
        "min-height: 28px; max-height: 28px; font-weight: 700; }"
        "QPushButton#jumlahButton:hover { border-color: @seed; background: @seedTint; }")));
    column->addWidget(m_table, 1);

    auto* footer = new QFrame(page);
    footer->setObjectName(QStringLiteral("cartFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(Theme::css(QStringLiteral(
        "#cartFooter { background: @surfaceAlternate; border-top: 1px solid #E3E7ED; "
        "border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }")));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(12);
    m_summary = new QLabel(footer);
    m_summary->setObjectName(QStringLiteral("cartSummary"));
    m_summary->setFont(Theme::font(13, QFont::Medium));
    m_summary->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceStrong;")));
    row->addWidget(m_summary);
    row->addStretch(1);
    m_kosongkan =
        new QPushButton(Theme::namedIcon(QStringLiteral("delete"), Theme::statusRed(), 18),
                        QStringLiteral("Kosongkan"), footer);
    m_kosongkan->setObjectName(QStringLiteral("kosongkanButton"));
    m_kosongkan->setFocusPolicy(Qt::NoFocus);
    m_kosongkan->setCursor(Qt::PointingHandCursor);
    m_kosongkan->setStyleSheet(Theme::css(QStringLiteral(
        "QPushButton { color: @statusRed; border: 1px solid @statusRed; background: white; "
        "border-radius: 8px; padding: 6px 14px; font-weight: 600; }"
        "QPushButton:hover { background: @statusRedLight; }")));
    row->addWidget(m_kosongkan);
    column->addWidget(footer);

    connect(m_kosongkan, &QPushButton::clicked, this, &KeranjangTable::kosongkanRequested);
    return page;
}

bool KeranjangTable::showsEmptyState() const {
    return m_stack->currentWidget() == m_empty;
}

bool KeranjangTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_cart.size())
        return QWidget::eventFilter(watched, event);
    const CartItem line = m_cart.at(row);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Minus:
        emit kurangRequested(line.produk);
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        emit tambahRequested(line.produk);
        return true;
    case Qt::Key_Delete:
        emit hapusRequested(line.produk);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit jumlahRequested(line.produk, line.jumlah);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void KeranjangTable::setCart(const QList<CartItem>& cart, qint64 totalItem) {
    m_cart = cart;
    m_stack->setCurrentWidget(cart.isEmpty() ? m_empty : m_cartPage);
    // The lines are built afresh; the keyboard stays on the same line (or the last one left).
    const int currentRow = m_table->currentRow();
    const int currentColumn = std::max(0, m_table->currentColumn());
    m_table->setRowCount(0);
    m_table->setRowCount(int(cart.size()));
    for (int i = 0; i < cart.size(); ++i) {
        const CartItem& line = cart.at(i);
        const Produk& produk = line.produk;
        m_table->setItem(i, NomorColumn, cell(QString::number(i + 1), Qt::AlignCenter));
        QTableWidgetItem* nama = cell(produk.nama_produk, Qt::AlignLeft);
        nama->setFont(Theme::font(14, QFont::DemiBold));
        nama->setToolTip(Theme::plainToolTip(produk.nama_produk));
        m_table->setItem(i, ItemColumn, nama);
        m_table->setItem(i, HargaColumn, cell(formatRupiah(produk.harga_jual), Qt::AlignRight));
        QTableWidgetItem* diskon = cell(
            produk.diskon < 1 ? QStringLiteral("-") : formatRupiah(produk.diskon), Qt::AlignRight);
        diskon->setForeground(produk.diskon < 1 ? Theme::outline() : Theme::statusOrange());
        m_table->setItem(i, DiskonColumn, diskon);
        // The controls drawn over the quantity and remove cells are not part of the table's
        // accessible tree: the cells under them say what they hold and which keys act.
        QTableWidgetItem* qty = cell(QString(), Qt::AlignCenter);
        qty->setData(Qt::AccessibleTextRole, QString::number(line.jumlah));
        qty->setData(Qt::AccessibleDescriptionRole,
                     QStringLiteral("Qty %1: %2. Tombol minus mengurangi, plus menambah, "
                                    "Enter mengubah qty.")
                         .arg(produk.nama_produk)
                         .arg(line.jumlah));
        m_table->setItem(i, QtyColumn, qty);
        m_table->setCellWidget(i, QtyColumn, qtyCell(line));
        QTableWidgetItem* subtotal =
            cell(formatRupiah((produk.harga_jual - produk.diskon) * line.jumlah), Qt::AlignRight);
        subtotal->setForeground(Theme::statusGreen());
        subtotal->setFont(Theme::font(14, QFont::Bold));
        m_table->setItem(i, SubtotalColumn, subtotal);
        QTableWidgetItem* hapus = cell(QString(), Qt::AlignCenter);
        hapus->setData(Qt::AccessibleTextRole, QStringLiteral("Hapus item"));
        hapus->setData(
            Qt::AccessibleDescriptionRole,
            QStringLiteral("Tombol Delete menghapus %1 dari keranjang.").arg(produk.nama_produk));
        m_table->setItem(i, HapusColumn, hapus);
        m_table->setCellWidget(i, HapusColumn, hapusCell(line));
    }
    if (currentRow >= 0 && !cart.isEmpty())
        m_table->setCurrentCell(std::min(currentRow, int(cart.size()) - 1), currentColumn);
    m_summary->setText(QStringLiteral("%1 jenis · %2 pcs").arg(cart.size()).arg(totalItem));
}

QWidget* KeranjangTable::qtyCell(const CartItem& line) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("qtyControls"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* kurang = roundButton(QStringLiteral("remove"), Theme::statusRed(),
                               QStringLiteral("Kurangi"), QStringLiteral("kurangButton"), box);
    auto* jumlah = new QPushButton(QString::number(line.jumlah), box);
    jumlah->setObjectName(QStringLiteral("jumlahButton"));
    jumlah->setAccessibleName(QStringLiteral("Qty: ") + line.produk.nama_produk);
    jumlah->setToolTip(QStringLiteral("Ubah qty"));
    jumlah->setFocusPolicy(Qt::NoFocus);
    jumlah->setCursor(Qt::PointingHandCursor);
    auto* tambah = roundButton(QStringLiteral("add"), Theme::statusGreen(),
                               QStringLiteral("Tambah"), QStringLiteral("tambahButton"), box);
    row->addWidget(kurang);
    row->addWidget(jumlah);
    row->addWidget(tambah);
    row->addStretch(1);

    const Produk produk = line.produk;
    const qint64 current = line.jumlah;
    connect(kurang, &QToolButton::clicked, this, [this, produk] { emit kurangRequested(produk); });
    connect(tambah, &QToolButton::clicked, this, [this, produk] { emit tambahRequested(produk); });
    connect(jumlah, &QPushButton::clicked, this,
            [this, produk, current] { emit jumlahRequested(produk, current); });
    return box;
}

QWidget* KeranjangTable::hapusCell(const CartItem& line) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 6, 0);
    auto* hapus = roundButton(QStringLiteral("close"), Theme::statusRed(),
                              QStringLiteral("Hapus item"), QStringLiteral("hapusItemButton"), box);
    row->addWidget(hapus, 0, Qt::AlignCenter);
    const Produk produk = line.produk;
    connect(hapus, &QToolButton::clicked, this, [this, produk] { emit hapusRequested(produk); });
    return box;
}
