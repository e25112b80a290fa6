/*
 * Shows the cart through a stacked widget: an empty-state page, or a table with a summary footer.
 * setCart compares the new list with the previous one and rebuilds only the rows between the
 * unchanged start and end. showLine fills a row's texts and reuses its controls. The controls look
 * up their line with lineOf when pressed, and the table's key filter emits the same signals for
 * the current row. The same filter hides three columns when the view gets narrow. Two delegates
 * keep painting cheap: cached static text for text cells, and nothing at all under the controls.
 */
#include "gui/views/transaksi/keranjang_table.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Left and right, inside every cell.
constexpr int kCellPadding = 8;

// Every column but the product's name, which takes the rest.
constexpr std::pair<KeranjangTable::Column, int> kColumnWidths[] = {
    {KeranjangTable::NomorColumn, 40},     {KeranjangTable::HargaColumn, 96},
    {KeranjangTable::DiskonColumn, 88},    {KeranjangTable::QtyColumn, 140},
    {KeranjangTable::SubtotalColumn, 108}, {KeranjangTable::HapusColumn, 44}};
// Below this the product's name would show only its first word or two.
constexpr int kMinimumItemWidth = 160;

// Items are only enabled, never selectable or editable. Every alignment also gets vertical
// centring.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A small round icon button of the quantity controls.
QToolButton* roundButton(const QString& icon, const QColor& color, const QString& name,
                         const QString& objectName, QWidget* parent) {
    // The buttons never take focus, so the focus stays where the barcode reader types. The fixed
    // 30 px size together with the stylesheet's 15 px radius makes them round.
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

// The quantity and remove cells are covered by their controls. Nothing is drawn under them,
// and a control takes its cell less the cells' padding as it is: the default delegate asks the
// style to measure each cell's text again, for every line of the cart whenever one is added.
class ControlCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints nothing: the cells under the controls keep only the accessible data that showLine
    // gives them.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0));
    }
};

// The cart's texts, drawn from text laid out once per text, font and width. The default delegate
// lays every cell's text out again, several times, on each paint, and every scan repaints every
// line in view.
class TextCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Right alignment puts the text's right edge at the box's last pixel. For example, a box with
    // left 8 and width 80 has right() 87, so text 50 px wide starts at x = 38. The focus frame is
    // drawn only for the cell that has focus.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect box = opt.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        const QStaticText& text = laidOut(opt.text, opt.font, box.width());
        const QSizeF size = text.size();
        qreal x = box.left();
        if (opt.displayAlignment & Qt::AlignRight)
            x = box.right() + 1 - size.width();
        else if (opt.displayAlignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - size.width()) / 2;
        const qreal y = box.top() + (box.height() - size.height()) / 2;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawStaticText(QPointF(x, y), text);
        painter->restore();
        if (opt.state & QStyle::State_HasFocus) {
            const QWidget* widget = opt.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, painter, widget);
        }
    }

private:
    // The key joins the font's key, the width and the text, so a change in any of them makes a new
    // entry. Each entry is elided to the width and prepared once with an identity transform. When
    // the cache has more than 2000 entries, all of them are dropped before the next one is added.
    const QStaticText& laidOut(const QString& text, const QFont& font, int width) const {
        const QString key =
            font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') + text;
        auto it = m_laidOut.find(key);
        if (it == m_laidOut.end()) {
            // A cart's texts are few; a long day's worth is let go at once.
            if (m_laidOut.size() > 2000)
                m_laidOut.clear();
            QStaticText made(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            made.setTextFormat(Qt::PlainText);
            made.prepare(QTransform(), font);
            it = m_laidOut.insert(key, made);
        }
        return *it;
    }

    // Mutable, because the cache fills from the const paint().
    mutable QHash<QString, QStaticText> m_laidOut;
};

} // namespace

// Both pages are built before setCart runs. The empty call selects the empty state and sets the
// summary to "0 jenis · 0 pcs".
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

// Stretches above and below keep the icon, title and hint centred vertically.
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

    // The table starts with no rows; setCart inserts and removes them.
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
    // The table's own filter handles key presses. The viewport's filter catches resizes for
    // fitColumns.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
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
    // Rows have a fixed height, so adding lines never measures rows again.
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(38);
    header->setDefaultAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // Every column keeps its fixed width except Item, which stretches to take what is left.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(ItemColumn, QHeaderView::Stretch);
    for (const auto& [columnIndex, width] : kColumnWidths)
        header->resizeSection(columnIndex, width);
    // The header items are replaced with aligned copies, so the headers of the amount columns line
    // up with their right-aligned cells and the "#" and "Qty" headers are centred. Their text
    // comes from the labels set above.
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
    // The @cellPadding token is replaced before Theme::css gets the text, so the stylesheet's item
    // padding matches the delegates' kCellPadding.
    m_table->setStyleSheet(Theme::css(
        QStringLiteral(
            "QTableWidget { background: white; alternate-background-color: @surfaceAlternate; "
            "border: "
            "none; }"
            "QTableWidget::item { padding: 0 @cellPaddingpx; border: none; }"
            "QHeaderView::section { background: #F1F4F8; color: @onSurfaceVariant; border: none; "
            "border-bottom: 1px solid #E3E7ED; padding: 0 8px; font-size: 12px; font-weight: 600; }"
            "QToolButton { border: 1px solid @outlineVariant; border-radius: 15px; background: "
            "white; }"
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
            "QPushButton#jumlahButton:hover { border-color: @seed; background: @seedTint; }")
            .replace(QStringLiteral("@cellPadding"), QString::number(kCellPadding))));
    // The text delegate is the default for all columns. The two control columns are then given the
    // delegate that paints nothing.
    m_table->setItemDelegate(new TextCellDelegate(m_table));
    for (const Column controls : {QtyColumn, HapusColumn})
        m_table->setItemDelegateForColumn(controls, new ControlCellDelegate(m_table));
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

// The fixed widths add up to 40+96+88+140+108+44 = 516, so the view counts as narrow below 676 px.
// For example, at a 600 px viewport the "#", "Harga" and "Diskon" columns are hidden and Item
// keeps its room.
void KeranjangTable::fitColumns() {
    int fixed = 0;
    for (const auto& [columnIndex, width] : kColumnWidths)
        fixed += width;
    const bool narrow = m_table->viewport()->width() < fixed + kMinimumItemWidth;
    for (const Column column : {NomorColumn, HargaColumn, DiskonColumn})
        m_table->setColumnHidden(column, narrow);
}

// Keys act only when the current row exists in m_cart. Handled keys return true, so the table does
// not also use them for itself.
bool KeranjangTable::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's own resize: by then it has its new width (the table's comes before).
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_cart.size())
        return QWidget::eventFilter(watched, event);
    // The line is copied, so it stays valid even if a connected handler calls setCart and replaces
    // m_cart.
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
    // std::exchange keeps the previous list for the comparison below. The current column is
    // clamped to 0 because it is -1 when no cell is current.
    const QList<CartItem> old = std::exchange(m_cart, cart);
    m_stack->setCurrentWidget(cart.isEmpty() ? m_empty : m_cartPage);
    const int currentRow = m_table->currentRow();
    const int currentColumn = std::max(0, m_table->currentColumn());

    // Only the lines that changed are built: a scan adds one line or counts one up, and building
    // every line's controls again made each scan slower the longer the cart was. The lines of
    // the same products at the start and at the end stay; those between are replaced.
    const auto sameProduk = [&](qsizetype oldIndex, qsizetype newIndex) {
        return old.at(oldIndex).isSameProduk(cart.at(newIndex).produk);
    };
    // Example: old [A, B, C] and new [A, B, D, C] give head 2 and tail 1, so 0 rows are removed
    // and 1 is added at row 2. The head + tail bound stops the two ends from overlapping; for
    // example, old [A] and new [A, A] give head 1 and tail 0.
    qsizetype head = 0;
    while (head < old.size() && head < cart.size() && sameProduk(head, head))
        ++head;
    qsizetype tail = 0;
    while (head + tail < old.size() && head + tail < cart.size() &&
           sameProduk(old.size() - 1 - tail, cart.size() - 1 - tail))
        ++tail;
    const int removed = int(old.size() - head - tail);
    const int added = int(cart.size() - head - tail);
    // The rows are removed one at a time at the same index, because each removal moves the next
    // row up into it.
    for (int i = 0; i < removed; ++i)
        m_table->removeRow(int(head));
    for (int i = 0; i < added; ++i) {
        m_table->insertRow(int(head) + i);
        showLine(int(head) + i, cart.at(head + i));
    }
    // Only the fields a row shows are compared. A line that differs only in other fields is not
    // redrawn.
    const auto unchanged = [](const CartItem& a, const CartItem& b) {
        return a.jumlah == b.jumlah && a.produk.nama_produk == b.produk.nama_produk &&
               a.produk.harga_jual == b.produk.harga_jual && a.produk.diskon == b.produk.diskon;
    };
    for (qsizetype i = 0; i < cart.size(); ++i) {
        if (i >= head && i < head + added)
            continue;
        // A new index maps back to its old row: before head the index is the same, after the
        // changed block it moves by removed minus added. When the count of rows changed, every row
        // from head on is redrawn so its "#" number is right. In the example above, C moves from
        // old row 2 to new row 3 and is renumbered 4.
        const qsizetype before = i < head ? i : i - added + removed;
        if (!unchanged(old.at(before), cart.at(i)) || (removed != added && i >= head))
            showLine(int(i), cart.at(i));
    }

    // Laid out now rather than from the event loop after the first paint, which painted the
    // cart a second time.
    if (removed > 0 || added > 0)
        m_table->doItemsLayout();

    // The current row is kept when it can be, and clamped to the new last row otherwise. For
    // example, row 5 in a cart of 3 lines becomes row 2.
    if (currentRow >= 0 && !cart.isEmpty())
        m_table->setCurrentCell(std::min(currentRow, int(cart.size()) - 1), currentColumn);
    // totalItem is the caller's piece count; it is not summed from the lines here.
    m_summary->setText(QStringLiteral("%1 jenis · %2 pcs").arg(cart.size()).arg(totalItem));
}

// Existing items and controls are updated in place, so refreshing a row never builds its controls
// again. The text lambda creates an item only when the cell has none.
void KeranjangTable::showLine(int row, const CartItem& line) {
    const Produk& produk = line.produk;
    const auto text = [this, row](Column column, const QString& value, Qt::Alignment alignment) {
        QTableWidgetItem* item = m_table->item(row, column);
        if (!item) {
            item = cell(value, alignment);
            m_table->setItem(row, column, item);
        } else {
            item->setText(value);
        }
        return item;
    };
    text(NomorColumn, QString::number(row + 1), Qt::AlignCenter);
    QTableWidgetItem* nama = text(ItemColumn, produk.nama_produk, Qt::AlignLeft);
    nama->setFont(Theme::font(14, QFont::DemiBold));
    nama->setToolTip(Theme::plainToolTip(produk.nama_produk));
    text(HargaColumn, formatRupiah(produk.harga_jual), Qt::AlignRight);
    // A discount below 1 shows as "-" in the outline colour; any other discount shows as an amount
    // in orange.
    QTableWidgetItem* diskon =
        text(DiskonColumn, produk.diskon < 1 ? QStringLiteral("-") : formatRupiah(produk.diskon),
             Qt::AlignRight);
    diskon->setForeground(produk.diskon < 1 ? Theme::outline() : Theme::statusOrange());
    // The controls drawn over the quantity and remove cells are not part of the table's
    // accessible tree: the cells under them say what they hold and which keys act.
    QTableWidgetItem* qty = text(QtyColumn, QString(), Qt::AlignCenter);
    qty->setData(Qt::AccessibleTextRole, QString::number(line.jumlah));
    qty->setData(Qt::AccessibleDescriptionRole,
                 QStringLiteral("Qty %1: %2. Tombol minus mengurangi, plus menambah, "
                                "Enter mengubah qty.")
                     .arg(produk.nama_produk)
                     .arg(line.jumlah));
    // The subtotal is (harga_jual - diskon) × jumlah. For example, (10000 - 1000) × 3 = 27000.
    QTableWidgetItem* subtotal =
        text(SubtotalColumn, formatRupiah((produk.harga_jual - produk.diskon) * line.jumlah),
             Qt::AlignRight);
    subtotal->setForeground(Theme::statusGreen());
    subtotal->setFont(Theme::font(14, QFont::Bold));
    QTableWidgetItem* hapus = text(HapusColumn, QString(), Qt::AlignCenter);
    hapus->setData(Qt::AccessibleTextRole, QStringLiteral("Hapus item"));
    hapus->setData(
        Qt::AccessibleDescriptionRole,
        QStringLiteral("Tombol Delete menghapus %1 dari keranjang.").arg(produk.nama_produk));

    // The controls are created once per row. Later calls only update the quantity button's text
    // and accessible name.
    if (!m_table->cellWidget(row, QtyColumn))
        m_table->setCellWidget(row, QtyColumn, qtyCell());
    if (!m_table->cellWidget(row, HapusColumn))
        m_table->setCellWidget(row, HapusColumn, hapusCell());
    auto* jumlah = m_table->cellWidget(row, QtyColumn)
                       ->findChild<QPushButton*>(QStringLiteral("jumlahButton"));
    jumlah->setText(QString::number(line.jumlah));
    jumlah->setAccessibleName(QStringLiteral("Qty: ") + produk.nama_produk);
}

// Finds a control's row by comparing the cell widget pointers, scanning no further than both the
// table and m_cart reach. It returns null when the control's row is gone. The returned pointer
// points into m_cart and is valid only until the next setCart.
const CartItem* KeranjangTable::lineOf(const QWidget* cell, Column column) const {
    for (int row = 0; row < m_table->rowCount() && row < m_cart.size(); ++row) {
        if (m_table->cellWidget(row, column) == cell)
            return &m_cart.at(row);
    }
    return nullptr;
}

// The box is created without a parent; setCellWidget gives it to the table. Stretches on both
// sides centre the three controls in the cell.
QWidget* KeranjangTable::qtyCell() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("qtyControls"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* kurang = roundButton(QStringLiteral("remove"), Theme::statusRed(),
                               QStringLiteral("Kurangi"), QStringLiteral("kurangButton"), box);
    auto* jumlah = new QPushButton(box);
    jumlah->setObjectName(QStringLiteral("jumlahButton"));
    jumlah->setToolTip(QStringLiteral("Ubah qty"));
    jumlah->setFocusPolicy(Qt::NoFocus);
    jumlah->setCursor(Qt::PointingHandCursor);
    auto* tambah = roundButton(QStringLiteral("add"), Theme::statusGreen(),
                               QStringLiteral("Tambah"), QStringLiteral("tambahButton"), box);
    row->addWidget(kurang);
    row->addWidget(jumlah);
    row->addWidget(tambah);
    row->addStretch(1);

    // The controls outlive the line they were made for, so they ask which line is theirs when
    // pressed.
    connect(kurang, &QToolButton::clicked, this, [this, box] {
        if (const CartItem* line = lineOf(box, QtyColumn))
            emit kurangRequested(line->produk);
    });
    connect(tambah, &QToolButton::clicked, this, [this, box] {
        if (const CartItem* line = lineOf(box, QtyColumn))
            emit tambahRequested(line->produk);
    });
    connect(jumlah, &QPushButton::clicked, this, [this, box] {
        if (const CartItem* line = lineOf(box, QtyColumn))
            emit jumlahRequested(line->produk, line->jumlah);
    });
    return box;
}

// The close button is centred in its cell with a 6 px right margin. Its click finds its line
// through lineOf, like the quantity controls do.
QWidget* KeranjangTable::hapusCell() {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 6, 0);
    auto* hapus = roundButton(QStringLiteral("close"), Theme::statusRed(),
                              QStringLiteral("Hapus item"), QStringLiteral("hapusItemButton"), box);
    row->addWidget(hapus, 0, Qt::AlignCenter);
    connect(hapus, &QToolButton::clicked, this, [this, box] {
        if (const CartItem* line = lineOf(box, HapusColumn))
            emit hapusRequested(line->produk);
    });
    return box;
}
