/*
 * Builds the new-stock-purchase form, which edits a cart held by PembelianController. Product
 * picks, price edits, quantity steps and removals all go to the controller, and its cartChanged
 * signal drives buildCart. buildCart remakes the line widgets only when the list of product ids
 * changes; otherwise it just refreshes quantities, subtotals and the total. The supplier and
 * payment status live in the dialog. Simpan is enabled only with a non-empty cart and a chosen
 * supplier, and on click it closes the form and asks the controller to save. Closing by the X or
 * by Batal empties the cart first.
 */
#include "gui/views/pembelian/pembelian_form_dialog.h"

#include "core/controllers/pembelian_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/supplier_controller.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/pembelian/produk_pick_list.h"
#include "gui/widgets/dialog_buttons.h"
#include "gui/widgets/form_field.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/money_line_edit.h"
#include "gui/widgets/scroll_area.h"
#include "gui/widgets/search_field.h"
#include "gui/widgets/searchable_choice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a pointer into the controller's list, which stays valid only until the cart changes, so
// callers use it at once. A product without an id matches idProduk 0.
const PembelianCartItem* findLine(const QList<PembelianCartItem>& cart, qint64 idProduk) {
    for (const PembelianCartItem& item : cart) {
        if (item.produk.id_produk.value_or(0) == idProduk)
            return &item;
    }
    return nullptr;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(15, QFont::DemiBold));
    return label;
}

} // namespace

PembelianFormDialog::PembelianFormDialog(PembelianController& pembelian, ProdukController& produk,
                                         SupplierController& supplier, QWidget* parent)
    : QDialog(parent), m_pembelian(pembelian), m_status(PembelianController::kLunas) {
    setObjectName(QStringLiteral("pembelianFormDialog"));
    setWindowTitle(QStringLiteral("Pembelian Stok Baru"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(
        GlyphIcon::pixmap(GlyphIcon::Glyph::ShoppingBag, Theme::seed(), 24, devicePixelRatioF()));
    top->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Pembelian Stok Baru"), this);
    title->setObjectName(QStringLiteral("formDialogTitle"));
    title->setFont(Theme::font(18, QFont::DemiBold));
    top->addWidget(title, 1);
    auto* close =
        GlyphIcon::toolButton(GlyphIcon::Glyph::Close, Theme::onSurfaceVariant(),
                              QStringLiteral("Tutup"), QStringLiteral("tutupButton"), this);
    top->addWidget(close);
    column->addLayout(top);
    auto* line = new QLabel(QStringLiteral("Pilih supplier & produk yang dibeli → stok otomatis "
                                           "bertambah"),
                            this);
    Theme::setTextColor(line, Theme::onSurfaceVariant());
    column->addWidget(line);

    m_supplier = new SearchableChoice();
    m_supplier->setObjectName(QStringLiteral("supplierChoice"));
    m_supplier->lineEdit()->setPlaceholderText(QStringLiteral("Pilih supplier"));
    m_supplier->setNotFoundText(QStringLiteral("Supplier tidak ditemukan"));
    QList<SearchableChoice::Choice> choices;
    for (const Supplier& item : supplier.supplierList())
        choices.append({item.id_supplier.value_or(0), item.nama});
    m_supplier->setChoices(choices);
    column->addWidget(new FormField(QStringLiteral("Supplier *"), m_supplier, this));

    // Products at the left (three fifths), the cart at the right (two fifths).
    auto* columns = new QHBoxLayout();
    columns->setSpacing(16);
    auto* left = new QVBoxLayout();
    m_search = new SearchField(QStringLiteral("Cari produk..."), this);
    m_search->setObjectName(QStringLiteral("produkSearchField"));
    left->addWidget(m_search);
    m_produkList = new ProdukPickList(this);
    // The list is filled here and again on every produkListChanged from the product controller.
    m_produkList->setProduk(produk.produkList());
    m_produkList->setMinimumHeight(220);
    left->addWidget(m_produkList, 1);
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout();
    right->addWidget(heading(QStringLiteral("Keranjang Beli"), this));
    auto* cartScroll = new ScrollArea(this);
    cartScroll->setObjectName(QStringLiteral("keranjangBeliScroll"));
    cartScroll->setWidgetResizable(true);
    cartScroll->setFrameShape(QFrame::NoFrame);
    auto* cartBody = new QWidget();
    m_cartLayout = new QVBoxLayout(cartBody);
    m_cartLayout->setContentsMargins(0, 0, 6, 0);
    m_cartLayout->setSpacing(8);
    m_cartEmpty = new QLabel(QStringLiteral("Belum ada produk"), cartBody);
    m_cartEmpty->setObjectName(QStringLiteral("keranjangBeliKosong"));
    m_cartEmpty->setAlignment(Qt::AlignCenter);
    Theme::setTextColor(m_cartEmpty, Theme::onSurfaceVariant());
    m_cartLayout->addWidget(m_cartEmpty);
    m_cartLayout->addStretch(1);
    cartScroll->setWidget(cartBody);
    right->addWidget(cartScroll, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    right->addWidget(divider);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalBeliLabel"));
    m_total->setFont(Theme::font(16, QFont::Bold));
    right->addWidget(m_total);
    columns->addLayout(right, 2);
    column->addLayout(columns, 1);

    m_statusBox = new QFrame(this);
    m_statusBox->setObjectName(QStringLiteral("statusBayarBox"));
    auto* statusColumn = new QVBoxLayout(m_statusBox);
    statusColumn->setContentsMargins(14, 10, 14, 10);
    statusColumn->addWidget(heading(QStringLiteral("Status Pembayaran"), m_statusBox));
    auto* choicesRow = new QHBoxLayout();
    m_lunas = new QPushButton(QStringLiteral("Cash / Lunas"), m_statusBox);
    m_lunas->setObjectName(QStringLiteral("lunasButton"));
    m_hutang = new QPushButton(QStringLiteral("Hutang / Invoice"), m_statusBox);
    m_hutang->setObjectName(QStringLiteral("hutangButton"));
    for (QPushButton* choice : {m_lunas, m_hutang}) {
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        choice->setCursor(Qt::PointingHandCursor);
        choicesRow->addWidget(choice, 1);
    }
    statusColumn->addLayout(choicesRow);
    m_statusNote = new QLabel(m_statusBox);
    m_statusNote->setObjectName(QStringLiteral("statusBayarNote"));
    m_statusNote->setWordWrap(true);
    statusColumn->addWidget(m_statusNote);
    column->addWidget(m_statusBox);

    const DialogButtons buttons =
        DialogButtons::addTo(column, this, QString(), QStringLiteral("simpanButton"));
    m_batal = buttons.batal;
    m_simpan = buttons.confirm;

    // Both the X and Batal empty the controller's cart before rejecting, so the next form does not
    // start with these items.
    connect(close, &QToolButton::clicked, this, &PembelianFormDialog::closeWithEmptyCart);
    connect(m_batal, &QPushButton::clicked, this, &PembelianFormDialog::closeWithEmptyCart);
    connect(m_search, &QLineEdit::textChanged, m_produkList, &ProdukPickList::setQuery);
    connect(&produk, &ProdukController::produkListChanged, this,
            [this, &produk] { m_produkList->setProduk(produk.produkList()); });
    connect(m_produkList, &ProdukPickList::addRequested, this,
            [this](const Produk& item) { m_pembelian.addToCart(item); });
    connect(&m_pembelian, &PembelianController::cartChanged, this, &PembelianFormDialog::buildCart);
    // Choosing a supplier re-checks whether Simpan may be enabled.
    connect(m_supplier, &SearchableChoice::chosenIdChanged, this,
            &PembelianFormDialog::updateSimpan);
    connect(m_lunas, &QPushButton::clicked, this,
            [this] { setStatusBayar(PembelianController::kLunas); });
    connect(m_hutang, &QPushButton::clicked, this,
            [this] { setStatusBayar(PembelianController::kHutang); });
    connect(m_simpan, &QPushButton::clicked, this, [this] {
        // The supplier, status and controller are copied into locals first, so the save reads
        // nothing from the dialog after accept().
        const qint64 idSupplier = m_supplier->chosenId();
        const QString status = m_status;
        PembelianController& pembelian = m_pembelian;
        // The form goes first; the save and its toast follow.
        accept();
        pembelian.simpan(idSupplier, status);
    });

    // At most 900 wide and 95 % of the window's height.
    const QWidget* window = parent ? parent->window() : nullptr;
    // The height basis is the parent window's height, or the screen's available height when there
    // is no window, or 800 when there is no screen either.
    const int available =
        window ? window->height() : (screen() ? screen()->availableGeometry().height() : 800);
    // For example, a 1280×720 window gives a size of 900 by int(720 × 0.95) = 684. The maximum
    // height is never below 400.
    resize(std::min(900, window ? window->width() : 900), int(available * 0.95));
    setMaximumSize(900, std::max(400, int(available * 0.95)));

    // This runs after every widget exists, because both calls touch m_simpan and the status
    // widgets. buildCart also shows any items already in the controller's cart right away.
    setStatusBayar(m_status);
    buildCart();
}

// Stores the status and restyles the box, the buttons, the note and Simpan. Only kHutang gives the
// orange debt look; any other value is drawn as lunas in green.
void PembelianFormDialog::setStatusBayar(const QString& status) {
    m_status = status;
    const bool hutang = status == PembelianController::kHutang;
    m_lunas->setChecked(!hutang);
    m_hutang->setChecked(hutang);
    m_statusNote->setText(hutang ? QStringLiteral("⚠ Barang diterima, bayar belakangan — tercatat "
                                                  "sebagai hutang")
                                 : QStringLiteral("✓ Pembayaran langsung ke supplier"));
    const QColor accent = hutang ? Theme::statusOrange() : Theme::statusGreen();
    const QColor tint = hutang ? Theme::statusOrangeLight() : Theme::statusGreenLight();
    // %1 is the light tint for the box background, and %2 is the accent used for borders and
    // button text. The checked button is filled with the accent.
    m_statusBox->setStyleSheet(
        QStringLiteral(
            "#statusBayarBox { background: %1; border: 1px solid %2; border-radius: 10px; }"
            "QPushButton { border: 1px solid %2; border-radius: 8px; padding: 8px; "
            "background: white; color: %2; font-weight: 600; }"
            "QPushButton:checked { background: %2; color: white; }")
            .arg(tint.name(), accent.name()));
    Theme::setTextColor(m_statusNote, accent);
    m_simpan->setText(hutang ? QStringLiteral("Simpan (Hutang)")
                             : QStringLiteral("Simpan (Lunas)"));
    // The primary look is applied first. For hutang, a button style sheet then turns it orange;
    // for lunas that style sheet is cleared again, leaving only what setPrimary gave.
    Theme::setPrimary(m_simpan);
    if (hutang)
        m_simpan->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                    .arg(Theme::statusOrange().name()));
    else
        m_simpan->setStyleSheet(QString());
}

void PembelianFormDialog::closeWithEmptyCart() {
    m_pembelian.kosongkanCart();
    reject();
}

void PembelianFormDialog::updateSimpan() {
    // For example, one cart item with supplier id 0 keeps Simpan disabled, and so does an empty
    // cart with a supplier chosen.
    m_simpan->setEnabled(!m_pembelian.cartPembelian().isEmpty() && m_supplier->chosenId() != 0);
}

void PembelianFormDialog::buildCart() {
    // The ids are collected in cart order and compared as a list, so a change in order also
    // remakes the lines.
    QList<qint64> ids;
    for (const PembelianCartItem& item : m_pembelian.cartPembelian())
        ids << item.produk.id_produk.value_or(0);
    if (ids != m_lineIds) {
        // Lines came or went: the lines are made again. A change of price or quantity alone
        // updates the lines in place, so the price field being typed in keeps its focus.
        for (QFrame* line : std::as_const(m_lines)) {
            // The old line is hidden at once but deleted later, because this can run while a click
            // from a button inside that line is still being handled.
            line->hide();
            line->deleteLater();
        }
        m_lines.clear();
        m_lineIds = ids;
        for (int i = 0; i < ids.size(); ++i) {
            QFrame* line = makeLine(ids.at(i));
            m_lines.insert(ids.at(i), line);
            // The insert index is offset by one, since position 0 holds the empty-cart label; the
            // stretch stays last.
            m_cartLayout->insertWidget(1 + i, line);
        }
    }
    updateCart();
}

QFrame* PembelianFormDialog::makeLine(qint64 idProduk) {
    // item can be null when the id is not in the cart; the line is then built with an empty name
    // and no price.
    const PembelianCartItem* item = findLine(m_pembelian.cartPembelian(), idProduk);
    auto* line = new QFrame();
    // The object name carries the product id, so the style sheet's id selector styles only this
    // frame and not the widgets inside it.
    line->setObjectName(QStringLiteral("cartLine_%1").arg(idProduk));
    line->setStyleSheet(QStringLiteral("#cartLine_%1 { background: white; border: 1px solid %2; "
                                       "border-radius: 10px; }")
                            .arg(idProduk)
                            .arg(Theme::outlineVariant().name()));
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout();
    auto* nama = new QLabel(item ? item->produk.nama_produk : QString(), line);
    nama->setObjectName(QStringLiteral("cartNama"));
    nama->setWordWrap(true);
    nama->setFont(Theme::font(14, QFont::DemiBold));
    top->addWidget(nama, 1);
    auto* remove = GlyphIcon::toolButton(GlyphIcon::Glyph::Close, Theme::error(),
                                         QStringLiteral("Hapus dari keranjang"),
                                         QStringLiteral("cartRemoveButton"), line, 16);
    top->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* harga = new MoneyLineEdit();
    harga->setObjectName(QStringLiteral("cartHargaField"));
    harga->setPrefixVisible(true);
    harga->setClearsZeroOnTap(true);
    // A price below 1 is not written into the field, so it starts without a value.
    if (item && item->hargaBeli >= 1)
        harga->setValue(item->hargaBeli);
    column->addWidget(new FormField(QStringLiteral("Harga Beli"), harga, line));

    auto* bottom = new QHBoxLayout();
    auto* minus = new QPushButton(QStringLiteral("−"), line);
    minus->setObjectName(QStringLiteral("cartMinusButton"));
    minus->setAccessibleName(QStringLiteral("Kurangi"));
    auto* jumlah = new QLabel(line);
    jumlah->setObjectName(QStringLiteral("cartJumlah"));
    jumlah->setAlignment(Qt::AlignCenter);
    jumlah->setMinimumWidth(32);
    auto* plus = new QPushButton(QStringLiteral("+"), line);
    plus->setObjectName(QStringLiteral("cartPlusButton"));
    plus->setAccessibleName(QStringLiteral("Tambah"));
    for (QPushButton* step : {minus, plus}) {
        step->setFixedSize(32, 32);
        step->setAutoDefault(false);
    }
    bottom->addWidget(minus);
    bottom->addWidget(jumlah);
    bottom->addWidget(plus);
    bottom->addStretch(1);
    auto* subtotal = new QLabel(line);
    subtotal->setObjectName(QStringLiteral("cartSubtotal"));
    subtotal->setFont(Theme::font(13, QFont::DemiBold));
    bottom->addWidget(subtotal);
    column->addLayout(bottom);

    connect(remove, &QToolButton::clicked, this,
            [this, idProduk] { m_pembelian.removeFromCart(idProduk); });
    // Each text change sends the field's parsed value to the controller.
    connect(harga, &QLineEdit::textChanged, this,
            [this, idProduk, harga] { m_pembelian.ubahHarga(idProduk, harga->value()); });
    // The new quantity comes from the controller's cart at click time, not from the label, so a
    // quantity of 1 asks for 0; checking that value is left to ubahJumlah.
    connect(minus, &QPushButton::clicked, this, [this, idProduk] {
        if (const auto* current = findLine(m_pembelian.cartPembelian(), idProduk))
            m_pembelian.ubahJumlah(idProduk, current->jumlah - 1);
    });
    connect(plus, &QPushButton::clicked, this, [this, idProduk] {
        if (const auto* current = findLine(m_pembelian.cartPembelian(), idProduk))
            m_pembelian.ubahJumlah(idProduk, current->jumlah + 1);
    });
    return line;
}

void PembelianFormDialog::updateCart() {
    // Only the labels are rewritten here. The price fields are left alone, so a field being typed
    // in is not disturbed.
    for (const PembelianCartItem& item : m_pembelian.cartPembelian()) {
        QFrame* line = m_lines.value(item.produk.id_produk.value_or(0));
        // A cart item with no line widget is skipped.
        if (!line)
            continue;
        line->findChild<QLabel*>(QStringLiteral("cartJumlah"))
            ->setText(QString::number(item.jumlah));
        line->findChild<QLabel*>(QStringLiteral("cartSubtotal"))
            ->setText(QStringLiteral("Subtotal: ") + formatRupiah(item.subtotal()));
    }
    // The empty label follows m_lineIds, which buildCart keeps in step with the cart's ids.
    m_cartEmpty->setVisible(m_lineIds.isEmpty());
    m_total->setText(QStringLiteral("Total: ") + formatRupiah(m_pembelian.totalHarga()));
    // Every cart refresh re-checks Simpan, since the cart may have become empty or non-empty.
    updateSimpan();
}
