/*
 * Builds three sale dialogs: the detail of one sale with its lines and totals, the choice of items
 * and quantities to return, and the detail of one stored return. Each row arrives as a QVariantMap
 * keyed by column name and integers are read through number(); small helpers in the anonymous
 * namespace make the column layout, the title row, the labels, the close button and the scroll
 * area. The return dialog keeps its quantities in m_selection and redraws every tile through
 * refresh after each change. The sale detail and return dialogs close themselves before emitting
 * cetakRequested or prosesRequested.
 */
#include "gui/views/penjualan/penjualan_dialogs.h"

#include "core/controllers/penjualan_controller.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A missing key or a value that does not convert to a number yields 0, following
// QVariant::toLongLong.
qint64 number(const QVariantMap& row, const char* key) {
    return row.value(QLatin1String(key)).toLongLong();
}

// The layout is installed on the dialog itself, so it becomes the dialog's top-level layout.
QVBoxLayout* dialogColumn(QDialog* dialog) {
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(12);
    return column;
}

// The window title is set to the same text as the visible title; the returned row has no parent
// until the caller adds it to a layout.
QHBoxLayout* titleRow(QDialog* dialog, GlyphIcon::Glyph glyph, const QString& text) {
    dialog->setWindowTitle(text);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    auto* icon = new QLabel(dialog);
    // The pixmap is drawn at the dialog's device pixel ratio so the icon stays sharp on
    // high-density screens.
    icon->setPixmap(GlyphIcon::pixmap(glyph, Theme::seed(), 24, dialog->devicePixelRatioF()));
    row->addWidget(icon);
    auto* title = new QLabel(text, dialog);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::font(18, QFont::DemiBold));
    row->addWidget(title, 1);
    return row;
}

QLabel* label(const QString& text, QWidget* parent, int size = 14, int weight = QFont::Normal) {
    auto* l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    return l;
}

// autoDefault is off so pressing Enter does not trigger the button; the button accepts the dialog
// rather than rejecting it.
QPushButton* tutupButton(QDialog* dialog, QVBoxLayout* column) {
    auto* tutup = new QPushButton(QStringLiteral("Tutup"), dialog);
    tutup->setObjectName(QStringLiteral("tutupButton"));
    tutup->setAutoDefault(false);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(tutup);
    column->addLayout(row);
    QObject::connect(tutup, &QPushButton::clicked, dialog, &QDialog::accept);
    return tutup;
}

// A resizable widget lets the body follow the viewport's width, so only vertical scrolling is
// needed for the grid.
ScrollArea* scrolling(QWidget* body, QWidget* parent) {
    auto* scroll = new ScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    return scroll;
}

} // namespace

PenjualanDetailDialog::PenjualanDetailDialog(const QVariantMap& penjualan,
                                             const QList<QVariantMap>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("penjualanDetailDialog"));
    setMinimumWidth(560);
    auto* column = dialogColumn(this);
    // For example, a sale with id_penjualan 42 is titled "Detail TRX-42".
    auto* top = titleRow(this, GlyphIcon::Glyph::Receipt,
                         QStringLiteral("Detail TRX-%1").arg(number(penjualan, "id_penjualan")));
    // The print button sits at the right end of the title row, after the stretching title.
    m_cetak = new QPushButton(GlyphIcon::icon(GlyphIcon::Glyph::Print, Qt::white, 18),
                              QStringLiteral("Cetak"), this);
    m_cetak->setObjectName(QStringLiteral("cetakButton"));
    m_cetak->setAutoDefault(false);
    Theme::setPrimary(m_cetak);
    top->addWidget(m_cetak);
    column->addLayout(top);

    // With no lines the dialog shows only a message; the totals footer is built only when lines
    // exist.
    if (lines.isEmpty()) {
        auto* none = label(QStringLiteral("Tidak ada detail"), this);
        none->setObjectName(QStringLiteral("tidakAdaDetail"));
        Theme::setTextColor(none, Theme::onSurfaceVariant());
        column->addWidget(none);
    } else {
        auto* body = new QWidget();
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(0);
        const QStringList heads{QStringLiteral("Produk"), QStringLiteral("Harga"),
                                QStringLiteral("Diskon"), QStringLiteral("Qty"),
                                QStringLiteral("Subtotal")};
        for (int c = 0; c < heads.size(); ++c) {
            auto* head = label(heads.at(c), body, 13, QFont::DemiBold);
            head->setContentsMargins(6, 6, 6, 6);
            // The product column is left-aligned and the number columns right-aligned, matching
            // the cells below.
            head->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                      : Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(head, 0, c);
        }
        int row = 1;
        for (const QVariantMap& line : lines) {
            // A discount below 1 is shown as "-" instead of an amount.
            const qint64 diskon = number(line, "diskon");
            const QStringList cells{line.value(QStringLiteral("nama_produk")).toString(),
                                    formatRupiah(number(line, "harga_jual")),
                                    diskon < 1 ? QStringLiteral("-") : formatRupiah(diskon),
                                    QString::number(number(line, "jumlah")),
                                    formatRupiah(number(line, "subtotal"))};
            for (int c = 0; c < cells.size(); ++c) {
                auto* cell = label(cells.at(c), body, 13);
                // The name uses the zero-based line number: the first line (grid row 1) gives
                // detailCell_0_0 to detailCell_0_4.
                cell->setObjectName(QStringLiteral("detailCell_%1_%2").arg(row - 1).arg(c));
                cell->setContentsMargins(6, 6, 6, 6);
                cell->setAutoFillBackground(true);
                // Lines in even grid rows (the second, fourth and so on) get the background
                // colour, striping the table.
                if (row % 2 == 0)
                    cell->setStyleSheet(
                        QStringLiteral("background: %1;").arg(Theme::background().name()));
                // Product names wrap but are capped at two lines plus 12 pixels for the cell's top
                // and bottom margins of 6 each.
                if (c == 0) {
                    cell->setWordWrap(true);
                    cell->setMaximumHeight(cell->fontMetrics().lineSpacing() * 2 + 12);
                } else {
                    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                grid->addWidget(cell, row, c);
            }
            ++row;
        }
        // The product column takes the spare width, and the stretch row after the last line keeps
        // the lines at the top of the scroll area.
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(row, 1);
        column->addWidget(scrolling(body, this), 1);

        // The footer: the sale's own figures, worked out where it was stored without them.
        const PenjualanAmounts amounts = PenjualanAmounts::of(penjualan);
        auto* footer = new QGridLayout();
        footer->setHorizontalSpacing(12);
        int f = 0;
        const auto addRow = [&](const QString& name, const QString& value, bool bold,
                                const QColor& color = QColor()) {
            auto* left = label(name, this, 14, bold ? QFont::Bold : QFont::Normal);
            auto* right = label(value, this, 14, bold ? QFont::Bold : QFont::Normal);
            // The object name comes from the label's first word, so "Promo (X)" gives footer_Promo
            // and "TOTAL" gives footer_TOTAL.
            right->setObjectName(QStringLiteral("footer_%1").arg(name.section(' ', 0, 0)));
            right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (color.isValid()) {
                Theme::setTextColor(left, color);
                Theme::setTextColor(right, color);
            }
            footer->addWidget(left, f, 0);
            footer->addWidget(right, f, 1);
            ++f;
        };
        // Subtotal, discount, promo and PPN come straight from the sale, and the last three appear
        // only when above 0; TOTAL, Diterima and Kembali come from the worked-out amounts.
        addRow(QStringLiteral("Subtotal"), formatRupiah(number(penjualan, "total_harga")), false);
        if (number(penjualan, "diskon") > 0)
            addRow(QStringLiteral("Diskon"),
                   QStringLiteral("- ") + formatRupiah(number(penjualan, "diskon")), false);
        if (number(penjualan, "promo_nominal") > 0) {
            const QString kode = penjualan.value(QStringLiteral("promo_kode")).toString();
            // The promo row names the promo code when the sale holds one.
            addRow(kode.isEmpty() ? QStringLiteral("Promo")
                                  : QStringLiteral("Promo (%1)").arg(kode),
                   QStringLiteral("- ") + formatRupiah(number(penjualan, "promo_nominal")), false);
        }
        if (number(penjualan, "ppn_nominal") > 0)
            addRow(QStringLiteral("PPN"),
                   QStringLiteral("+ ") + formatRupiah(number(penjualan, "ppn_nominal")), false);
        addRow(QStringLiteral("TOTAL"), formatRupiah(amounts.total), true);
        addRow(QStringLiteral("Diterima"), formatRupiah(amounts.diterima), true);
        addRow(QStringLiteral("Kembali"), formatRupiah(amounts.kembalian), true,
               Theme::statusGreen());
        footer->setColumnStretch(0, 1);
        column->addLayout(footer);
    }
    tutupButton(this, column);
    // The dialog accepts before emitting, so it is already closed when printing starts.
    connect(m_cetak, &QPushButton::clicked, this, [this] {
        accept();
        emit cetakRequested();
    });
}

// The lines are moved into m_selection, which holds the chosen quantity of each line from then on.
ReturnDialog::ReturnDialog(qint64 idPenjualan, QList<QVariantMap> lines, QWidget* parent)
    : QDialog(parent), m_selection(std::move(lines)) {
    setObjectName(QStringLiteral("returnDialog"));
    setMinimumWidth(520);
    auto* column = dialogColumn(this);
    column->addLayout(titleRow(this, GlyphIcon::Glyph::Restore,
                               QStringLiteral("Return TRX-%1").arg(idPenjualan)));
    column->addWidget(label(QStringLiteral("Pilih item & jumlah yang di-return:"), this));

    auto* body = new QWidget();
    auto* tiles = new QVBoxLayout(body);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    for (int i = 0; i < m_selection.count(); ++i) {
        auto* tile = new QFrame(body);
        // The index in the tile's name is used by refresh as the style selector for that tile.
        tile->setObjectName(QStringLiteral("returnTile_%1").arg(i));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* nama = label(m_selection.namaProduk(i), tile, 14, QFont::DemiBold);
        nama->setWordWrap(true);
        texts->addWidget(nama);
        auto* keterangan = label(m_selection.keterangan(i), tile, 12);
        keterangan->setObjectName(QStringLiteral("returnKeterangan"));
        Theme::setTextColor(keterangan, Theme::onSurfaceVariant());
        texts->addWidget(keterangan);
        row->addLayout(texts, 1);
        auto* minus = new QPushButton(QStringLiteral("−"), tile);
        minus->setObjectName(QStringLiteral("returnMinusButton"));
        minus->setAccessibleName(QStringLiteral("Kurangi %1").arg(m_selection.namaProduk(i)));
        auto* jumlah = label(QString(), tile, 14, QFont::Bold);
        jumlah->setObjectName(QStringLiteral("returnJumlah"));
        jumlah->setMinimumWidth(28);
        jumlah->setAlignment(Qt::AlignCenter);
        auto* plus = new QPushButton(QStringLiteral("+"), tile);
        plus->setObjectName(QStringLiteral("returnPlusButton"));
        plus->setAccessibleName(QStringLiteral("Tambah %1").arg(m_selection.namaProduk(i)));
        // Both step buttons are 32 by 32 and do not react to Enter, so pressing Enter in the
        // reason field does not change a quantity.
        for (QPushButton* step : {minus, plus}) {
            step->setFixedSize(32, 32);
            step->setAutoDefault(false);
        }
        row->addWidget(minus);
        row->addWidget(jumlah);
        row->addWidget(plus);
        // The selection reports whether the quantity changed, and only then is the dialog redrawn.
        connect(minus, &QPushButton::clicked, this, [this, i] {
            if (m_selection.decrease(i))
                refresh();
        });
        connect(plus, &QPushButton::clicked, this, [this, i] {
            if (m_selection.increase(i))
                refresh();
        });
        tiles->addWidget(tile);
        // m_tiles follows the selection's line order, so refresh can address tile i with selection
        // index i.
        m_tiles.append(tile);
    }
    tiles->addStretch(1);
    column->addWidget(scrolling(body, this), 1);

    m_alasan = new QLineEdit(this);
    m_alasan->setObjectName(QStringLiteral("alasanField"));
    m_alasan->setPlaceholderText(QStringLiteral("Alasan return"));
    m_alasan->setAccessibleName(QStringLiteral("Alasan return"));
    column->addWidget(label(QStringLiteral("Alasan return"), this, 13, QFont::DemiBold));
    column->addWidget(m_alasan);

    auto* totalRow = new QHBoxLayout();
    totalRow->addWidget(label(QStringLiteral("Total Refund"), this, 15, QFont::Bold), 1);
    m_total = label(QString(), this, 15, QFont::Bold);
    m_total->setObjectName(QStringLiteral("totalRefundLabel"));
    Theme::setTextColor(m_total, Theme::statusRed());
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* batal = new QPushButton(QStringLiteral("Batal"), this);
    batal->setObjectName(QStringLiteral("batalButton"));
    auto* proses = new QPushButton(QStringLiteral("Proses Return"), this);
    proses->setObjectName(QStringLiteral("prosesReturnButton"));
    for (QPushButton* b : {batal, proses})
        b->setAutoDefault(false);
    Theme::setDanger(proses);
    buttons->addWidget(batal);
    buttons->addWidget(proses);
    column->addLayout(buttons);
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    // The reason and the chosen lines are read before the dialog accepts, and the signal is
    // emitted after.
    connect(proses, &QPushButton::clicked, this, [this] {
        const QString alasan = m_alasan->text().trimmed();
        const QList<QVariantMap> chosen = m_selection.returnLines();
        accept();
        emit prosesRequested(alasan, chosen);
    });
    // The first refresh fills in the quantities, the button states and the total refund.
    refresh();
}

// Redraws every tile from m_selection, not only the changed one.
void ReturnDialog::refresh() {
    for (int i = 0; i < m_tiles.size(); ++i) {
        QWidget* tile = m_tiles.at(i);
        // Each tile holds exactly one quantity label and one of each step button, found by the
        // names given at construction.
        tile->findChild<QLabel*>(QStringLiteral("returnJumlah"))
            ->setText(QString::number(m_selection.dipilih(i)));
        tile->findChild<QPushButton*>(QStringLiteral("returnMinusButton"))
            ->setEnabled(m_selection.canDecrease(i));
        tile->findChild<QPushButton*>(QStringLiteral("returnPlusButton"))
            ->setEnabled(m_selection.canIncrease(i));
        const bool chosen = m_selection.dipilih(i) >= 1;
        // The id selector styles only the tile frame itself, so its labels and buttons do not take
        // the border; a tile is marked chosen once its quantity is at least 1.
        tile->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                           "border-radius: 10px; }")
                .arg(tile->objectName(),
                     chosen ? Theme::statusRedLight().name() : QStringLiteral("white"),
                     chosen ? Theme::statusRed().name() : Theme::outlineVariant().name()));
    }
    // The total is taken from the selection on every redraw.
    m_total->setText(formatRupiah(m_selection.totalRefund()));
}

ReturnDetailDialog::ReturnDetailDialog(qint64 idReturn, const QList<QVariantMap>& lines,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("returnDetailDialog"));
    setMinimumWidth(440);
    auto* column = dialogColumn(this);
    column->addLayout(
        titleRow(this, GlyphIcon::Glyph::Restore, QStringLiteral("Detail RTN-%1").arg(idReturn)));
    // With no lines only a message is shown.
    if (lines.isEmpty()) {
        auto* none = label(QStringLiteral("Tidak ada detail"), this);
        none->setObjectName(QStringLiteral("tidakAdaDetail"));
        column->addWidget(none);
    } else {
        auto* body = new QWidget();
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        // Each line takes two grid rows: the name on top and the quantity and price below, with
        // the subtotal spanning both on the right; the first line fills rows 0 and 1, the second
        // rows 2 and 3.
        int row = 0;
        for (const QVariantMap& line : lines) {
            auto* nama = label(line.value(QStringLiteral("nama_produk")).toString(), body, 14,
                               QFont::DemiBold);
            grid->addWidget(nama, row, 0);
            // For example, 2 units give "2 × " followed by the formatted unit price.
            auto* jumlah = label(QStringLiteral("%1 × %2")
                                     .arg(number(line, "jumlah"))
                                     .arg(formatRupiah(number(line, "harga_jual"))),
                                 body, 13);
            jumlah->setObjectName(QStringLiteral("returnDetailJumlah"));
            Theme::setTextColor(jumlah, Theme::onSurfaceVariant());
            grid->addWidget(jumlah, row + 1, 0);
            auto* subtotal = label(formatRupiah(number(line, "subtotal")), body, 14, QFont::Bold);
            subtotal->setObjectName(QStringLiteral("returnDetailSubtotal"));
            subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(subtotal, row, 1, 2, 1);
            row += 2;
        }
        grid->setColumnStretch(0, 1);
        // The stretch row after the last line keeps the lines at the top of the scroll area.
        grid->setRowStretch(row, 1);
        column->addWidget(scrolling(body, this), 1);
    }
    tutupButton(this, column);
}
