/*
 * Builds one row of the product table and the header that sits above the rows; both use the same
 * fixed column widths so their columns line up. A row shows the number, a name cell (name, stock
 * badge, sold tag, category and brand chips, code and barcode lines), both prices, a stock pill
 * coloured by level and the action buttons. In select mode a checkbox appears instead of the
 * buttons, and clicks on the box or the row only emit toggleRequested; the page answers through
 * setSelected. Outside select mode the edit, delete and barcode buttons forward their clicks as
 * signals.
 */
#include "gui/views/produk/produk_row.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/glyph_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

namespace {

// kGrey is used as muted text and chip text colour; the two light colours are chip and pill
// backgrounds.
const QColor kGrey(0x5F, 0x63, 0x6B);
const QColor kGreyLight(0xEE, 0xF1, 0xF5);
const QColor kBlueLight(0xE3, 0xED, 0xF6);

// Makes an icon and a selectable label side by side, so a code or barcode can be copied with the
// mouse. The label is returned and the new layout comes back through rowOut; the caller must add
// that layout to its column or the line is not shown. The icon is drawn for the parent's device
// pixel ratio.
QLabel* iconLine(Glyph glyph, const QString& text, const QString& objectName, QWidget* parent,
                 QHBoxLayout*& rowOut) {
    rowOut = new QHBoxLayout();
    rowOut->setContentsMargins(0, 0, 0, 0);
    rowOut->setSpacing(5);
    auto* icon = new QLabel(parent);
    icon->setPixmap(
        GlyphIcon::pixmap(glyph, QColor(0x8C, 0x92, 0x9B), 13, parent->devicePixelRatioF()));
    rowOut->addWidget(icon);
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(Theme::font(12, QFont::Normal));
    Theme::setTextColor(label, kGrey);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rowOut->addWidget(label);
    rowOut->addStretch(1);
    return label;
}

// The given horizontal alignment is always combined with vertical centring.
QLabel* headerLabel(const QString& text, QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(12, QFont::DemiBold));
    Theme::setTextColor(label, kGrey);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// A stock of 0 gives "HABIS" and any stock up to 5 gives "TIPIS", negatives included, so -3 gives
// "TIPIS"; above 5 the text is empty and no badge is drawn.
QString ProdukRow::stokBadgeText(qint64 stok) {
    if (stok == 0)
        return QStringLiteral("HABIS");
    if (stok <= 5)
        return QStringLiteral("TIPIS");
    return {};
}

// A product without an id gets m_id 0, and its object name becomes "produkRow_0".
ProdukRow::ProdukRow(const Produk& produk, int number, const std::optional<QString>& kategoriName,
                     const std::optional<SoldTag>& soldTag, bool selectMode, bool selected,
                     bool alternate, QWidget* parent)
    : QFrame(parent), m_id(produk.id_produk.value_or(0)), m_selectMode(selectMode),
      m_selected(selected), m_alternate(alternate) {
    setObjectName(QStringLiteral("produkRow_%1").arg(m_id));
    setAttribute(Qt::WA_StyledBackground, true);
    if (selectMode)
        setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSideMargin - 3, 8, kSideMargin, 8);
    row->setSpacing(12);

    if (selectMode) {
        m_check = new QCheckBox(this);
        m_check->setObjectName(QStringLiteral("selectCheck"));
        m_check->setAccessibleName(QStringLiteral("Pilih %1").arg(produk.nama_produk));
        m_check->setChecked(selected);
        m_check->setFixedWidth(kCheckWidth);
        // Because the box is reset to m_selected on every click, it only changes when the page
        // calls setSelected.
        connect(m_check, &QCheckBox::clicked, this, [this] {
            // The page decides; it sets the box back through setSelected.
            m_check->setChecked(m_selected);
            emit toggleRequested(m_id);
        });
        row->addWidget(m_check, 0, Qt::AlignVCenter);
    }

    auto* numberLabel = new QLabel(QString::number(number), this);
    numberLabel->setObjectName(QStringLiteral("rowNumber"));
    numberLabel->setFixedWidth(kNumberWidth);
    numberLabel->setAlignment(Qt::AlignCenter);
    numberLabel->setFont(Theme::font(13, QFont::Normal));
    Theme::setTextColor(numberLabel, Theme::outline());
    row->addWidget(numberLabel, 0, Qt::AlignVCenter);

    row->addWidget(buildNameCell(produk, kategoriName, soldTag), 1);

    auto* hargaBeli = new QLabel(formatRupiah(produk.harga_beli), this);
    hargaBeli->setObjectName(QStringLiteral("hargaBeliLabel"));
    hargaBeli->setFixedWidth(kPriceWidth);
    hargaBeli->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Theme::setTextColor(hargaBeli, QColor(0x3F, 0x43, 0x4A));
    row->addWidget(hargaBeli);

    auto* hargaJual = new QLabel(formatRupiah(produk.harga_jual), this);
    hargaJual->setObjectName(QStringLiteral("hargaJualLabel"));
    hargaJual->setFixedWidth(kPriceWidth);
    hargaJual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hargaJual->setFont(Theme::font(14, QFont::DemiBold));
    Theme::setTextColor(hargaJual, Theme::seed());
    row->addWidget(hargaJual);

    auto* stokCell = new QWidget(this);
    stokCell->setFixedWidth(kStokWidth);
    auto* stokLayout = new QHBoxLayout(stokCell);
    stokLayout->setContentsMargins(0, 0, 0, 0);
    QColor fg = Theme::seed();
    QColor bg = kBlueLight;
    // The pill uses the same thresholds as the badge: 0 is red, anything up to 5 (negatives
    // included) is orange, and higher stock stays in the seed colour on light blue.
    if (produk.stok == 0) {
        fg = Theme::statusRed();
        bg = Theme::statusRedLight();
    } else if (produk.stok <= 5) {
        fg = Theme::statusOrange();
        bg = Theme::statusOrangeLight();
    }
    auto* pill = new BadgeLabel(QString::number(produk.stok), fg, bg, stokCell);
    pill->setObjectName(QStringLiteral("stokPill"));
    pill->setStrong(true);
    stokLayout->addWidget(pill, 0, Qt::AlignCenter);
    row->addWidget(stokCell);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("rowActions"));
    actions->setFixedWidth(kActionsWidth);
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(2);
    actionsLayout->addStretch(1);
    // The actions widget is added in both modes at the fixed actions width, so the columns stay
    // aligned with the header, which always reserves that width.
    if (!selectMode) {
        auto* edit = GlyphIcon::toolButton(Glyph::Edit, Theme::seed(), QStringLiteral("Edit"),
                                           QStringLiteral("editProdukButton"), actions, 19, false);
        auto* hapus =
            GlyphIcon::toolButton(Glyph::Delete, Theme::statusRed(), QStringLiteral("Hapus"),
                                  QStringLiteral("hapusProdukButton"), actions, 19, false);
        auto* cetak =
            GlyphIcon::toolButton(Glyph::Barcode, kGrey, QStringLiteral("Cetak Barcode"),
                                  QStringLiteral("cetakBarcodeButton"), actions, 19, false);
        actionsLayout->addWidget(edit);
        actionsLayout->addWidget(hapus);
        actionsLayout->addWidget(cetak);
        connect(edit, &QToolButton::clicked, this, &ProdukRow::editRequested);
        connect(hapus, &QToolButton::clicked, this, &ProdukRow::deleteRequested);
        connect(cetak, &QToolButton::clicked, this, &ProdukRow::cetakRequested);
    }
    row->addWidget(actions);
}

QWidget* ProdukRow::buildNameCell(const Produk& produk, const std::optional<QString>& kategoriName,
                                  const std::optional<SoldTag>& soldTag) {
    auto* cell = new QWidget(this);
    cell->setObjectName(QStringLiteral("nameCell"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* first = new QHBoxLayout();
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(6);
    auto* name = new ElidedLabel(produk.nama_produk, cell);
    name->setObjectName(QStringLiteral("namaProdukLabel"));
    name->setFont(Theme::font(14, QFont::DemiBold));
    name->setTextColor(Theme::onSurface());
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    first->addWidget(name);
    // The badge is white on red for no stock and white on orange for low stock.
    const QString badgeText = stokBadgeText(produk.stok);
    if (!badgeText.isEmpty()) {
        auto* badge =
            new BadgeLabel(badgeText, Qt::white,
                           produk.stok == 0 ? Theme::statusRed() : Theme::statusOrange(), cell);
        badge->setObjectName(QStringLiteral("stokBadge"));
        first->addWidget(badge);
    }
    // For example, a tag with 12 units reads "12x terjual", green when terlaris is set and grey
    // otherwise.
    if (soldTag) {
        auto* tag =
            new BadgeLabel(QStringLiteral("%1x terjual").arg(soldTag->units),
                           soldTag->terlaris ? Theme::statusGreen() : kGrey,
                           soldTag->terlaris ? Theme::statusGreenLight() : kGreyLight, cell);
        tag->setObjectName(QStringLiteral("soldTag"));
        first->addWidget(tag);
    }
    first->addStretch(1);
    column->addLayout(first);

    // A brand that is present but empty counts as no brand.
    const bool hasMerk = produk.merk && !produk.merk->isEmpty();
    // The chip row is added only when there is a category name or a brand, so a product with
    // neither has no empty line.
    if (kategoriName || hasMerk) {
        auto* chips = new QHBoxLayout();
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(6);
        if (kategoriName) {
            auto* chip = new BadgeLabel(*kategoriName, Theme::seed(), kBlueLight, cell);
            chip->setObjectName(QStringLiteral("kategoriChip"));
            chips->addWidget(chip);
        }
        if (hasMerk) {
            auto* chip = new BadgeLabel(*produk.merk, kGrey, kGreyLight, cell);
            chip->setObjectName(QStringLiteral("merkChip"));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    // The same pointer is reused for both icon lines; each iconLine call gives it a fresh layout
    // before it is added.
    QHBoxLayout* line = nullptr;
    if (produk.kode_produk && !produk.kode_produk->isEmpty()) {
        iconLine(Glyph::Tag, *produk.kode_produk, QStringLiteral("kodeLabel"), cell, line);
        column->addLayout(line);
    }
    if (produk.barcode && !produk.barcode->isEmpty()) {
        iconLine(Glyph::Barcode, *produk.barcode, QStringLiteral("barcodeLabel"), cell, line);
        column->addLayout(line);
    }
    return cell;
}

// The checkbox exists only in select mode, so outside it only the stored flag and the styling
// change.
void ProdukRow::setSelected(bool selected) {
    m_selected = selected;
    if (m_check)
        m_check->setChecked(selected);
    Theme::repolish(this);
}

// In select mode a left press anywhere on the row toggles it and is accepted here, so QFrame never
// sees it; other buttons and the normal mode fall through to QFrame.
void ProdukRow::mousePressEvent(QMouseEvent* event) {
    if (m_selectMode && event->button() == Qt::LeftButton) {
        emit toggleRequested(m_id);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

// The header mirrors a row's columns: a spacer for the checkbox in select mode, an empty number
// column, the stretching name column, the two prices, stock and an empty actions column.
QWidget* ProdukRow::header(bool selectMode, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("produkTableHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the header's object, so these rounded top corners and the background
    // apply to the header only and not to its labels.
    header->setStyleSheet(QStringLiteral("#produkTableHeader { background: #F1F4F8; "
                                         "border-bottom: 1px solid #E1E6EC; "
                                         "border-top-left-radius: 12px; "
                                         "border-top-right-radius: 12px; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kSideMargin, 10, kSideMargin, 10);
    row->setSpacing(12);
    if (selectMode) {
        auto* spacer = new QWidget(header);
        spacer->setFixedWidth(kCheckWidth);
        row->addWidget(spacer);
    }
    auto* number = headerLabel(QString(), header, Qt::AlignCenter);
    number->setFixedWidth(kNumberWidth);
    row->addWidget(number);
    row->addWidget(headerLabel(QStringLiteral("Nama Produk / Kategori"), header, Qt::AlignLeft), 1);
    auto* beli = headerLabel(QStringLiteral("Harga Beli"), header, Qt::AlignRight);
    beli->setFixedWidth(kPriceWidth);
    row->addWidget(beli);
    auto* jual = headerLabel(QStringLiteral("Harga Jual"), header, Qt::AlignRight);
    jual->setFixedWidth(kPriceWidth);
    row->addWidget(jual);
    auto* stok = headerLabel(QStringLiteral("Stok"), header, Qt::AlignCenter);
    stok->setFixedWidth(kStokWidth);
    row->addWidget(stok);
    auto* actions = new QWidget(header);
    actions->setFixedWidth(kActionsWidth);
    row->addWidget(actions);
    return header;
}

// A header with no layout is left unchanged. With a scroll bar 12 pixels wide, for example, the
// right margin becomes kSideMargin + 12.
void ProdukRow::setHeaderInset(QWidget* header, int scrollBarWidth) {
    // The rows stop short of the list's scroll bar; so do the headings above them.
    if (QLayout* layout = header->layout())
        layout->setContentsMargins(kSideMargin, 10, kSideMargin + scrollBarWidth, 10);
}
