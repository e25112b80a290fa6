/*
 * Shows one stored purchase in a read-only dialog. At the top are a heading with the purchase id
 * and the supplier name. Below them a scrolling grid gives each line item two rows, followed by
 * the purchase total under a divider. All values are copied into labels when the dialog is built,
 * so later changes to the purchase do not show. Tutup closes it with an accepted result.
 */
#include "gui/views/pembelian/pembelian_detail_dialog.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/scroll_area.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PembelianDetailDialog::PembelianDetailDialog(const Pembelian& pembelian,
                                             const QList<PembelianDetail>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("pembelianDetailDialog"));
    // A purchase without an id is titled "#0".
    const QString title =
        QStringLiteral("Detail Pembelian #%1").arg(pembelian.id_pembelian.value_or(0));
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("detailTitle"));
    heading->setFont(Theme::font(18, QFont::DemiBold));
    column->addWidget(heading);
    auto* supplier = new QLabel(
        QStringLiteral("Supplier: ") + pembelian.nama_supplier.value_or(QStringLiteral("-")), this);
    supplier->setObjectName(QStringLiteral("detailSupplier"));
    Theme::setTextColor(supplier, Theme::onSurfaceVariant());
    column->addWidget(supplier);

    auto* scroll = new ScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // body starts without a parent; setWidget on the scroll area takes it over.
    auto* body = new QWidget();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    int row = 0;
    for (const PembelianDetail& line : lines) {
        auto* nama = new QLabel(line.nama_produk.value_or(QStringLiteral("-")), body);
        nama->setObjectName(QStringLiteral("detailNama"));
        nama->setFont(Theme::font(14, QFont::DemiBold));
        nama->setWordWrap(true);
        grid->addWidget(nama, row, 0);
        auto* subtotal = new QLabel(formatRupiah(line.subtotal), body);
        subtotal->setObjectName(QStringLiteral("detailSubtotal"));
        subtotal->setFont(Theme::font(14, QFont::Bold));
        subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The subtotal spans both rows of its item in column 1, so item 0 uses rows 0–1 and item 1
        // uses rows 2–3.
        grid->addWidget(subtotal, row, 1, 2, 1);
        auto* jumlah = new QLabel(
            QStringLiteral("%1 x %2").arg(line.jumlah).arg(formatRupiah(line.harga_beli)), body);
        jumlah->setObjectName(QStringLiteral("detailJumlah"));
        Theme::setTextColor(jumlah, Theme::onSurfaceVariant());
        grid->addWidget(jumlah, row + 1, 0);
        row += 2;
    }
    // Column 0 takes the spare width for names. The stretch on the row after the last item pushes
    // the items to the top; with no lines it is row 0 that stretches, over an empty grid.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(row, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* totalRow = new QHBoxLayout();
    auto* totalText = new QLabel(QStringLiteral("Total"), this);
    totalText->setFont(Theme::font(15, QFont::Bold));
    totalRow->addWidget(totalText, 1);
    // The total shown is the stored total_harga, not a sum of the subtotals listed above.
    auto* total = new QLabel(formatRupiah(pembelian.total_harga), this);
    total->setObjectName(QStringLiteral("detailTotal"));
    total->setFont(Theme::font(15, QFont::Bold));
    totalRow->addWidget(total);
    column->addLayout(totalRow);

    auto* tutup = new QPushButton(QStringLiteral("Tutup"), this);
    tutup->setObjectName(QStringLiteral("tutupButton"));
    // Turning autoDefault off keeps Tutup from becoming the default button when it gets focus.
    tutup->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(tutup);
    column->addLayout(buttons);
    connect(tutup, &QPushButton::clicked, this, &QDialog::accept);
}
