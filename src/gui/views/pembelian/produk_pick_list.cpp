/*
 * Shows the products whose names match a query as lazily made rows of a LazyColumn. It keeps the
 * full product list, a parallel list of lower-cased names and m_shown, the indices of the matching
 * products; rowCount and produkAt work through m_shown, so a row number is a position among the
 * matches, not in the full list. setProduk and setQuery both refilter, which calls rowsReset
 * afterwards. The add button of a row emits addRequested with the product that row currently
 * shows.
 */
#include "gui/views/pembelian/produk_pick_list.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/glyph_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ProdukPickList::ProdukPickList(QWidget* parent)
    : LazyColumn(QStringLiteral("produkPickRows"), parent) {
    setObjectName(QStringLiteral("produkPickList"));
}

// Names are lower-cased once here, so a new query only compares strings and does not lower every
// name again.
void ProdukPickList::setProduk(const QList<Produk>& produk) {
    m_produk = produk;
    m_lowerNames.clear();
    m_lowerNames.reserve(m_produk.size());
    for (const Produk& item : m_produk)
        m_lowerNames.append(item.nama_produk.toLower());
    refilter();
}

void ProdukPickList::setQuery(const QString& query) {
    const QString lowered = query.toLower();
    // A query that lowers to the current one, such as "Kopi" after "kopi", skips refiltering.
    if (lowered == m_query)
        return;
    m_query = lowered;
    refilter();
}

void ProdukPickList::refilter() {
    m_shown.clear();
    for (qsizetype i = 0; i < m_lowerNames.size(); ++i) {
        // For example, the query "op" keeps "Kopi Susu", whose lowered name "kopi susu" contains
        // it.
        if (m_query.isEmpty() || m_lowerNames.at(i).contains(m_query))
            m_shown.push_back(int(i));
    }
    rowsReset();
}

QWidget* ProdukPickList::makeWidget(int index, QWidget* column) {
    const Produk& produk = produkAt(index);
    auto* row = new QFrame(column);
    row->setObjectName(QStringLiteral("produkPick_%1").arg(produk.id_produk.value_or(0)));
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setProperty("pickRow", true);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 6, 8);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* nama = new QLabel(produk.nama_produk, row);
    nama->setObjectName(QStringLiteral("pickNama"));
    nama->setFont(Theme::font(14, QFont::DemiBold));
    texts->addWidget(nama);
    auto* info = new QLabel(QStringLiteral("Stok: %1 | Harga Beli: %2")
                                .arg(produk.stok)
                                .arg(formatRupiah(produk.harga_beli)),
                            row);
    info->setObjectName(QStringLiteral("pickInfo"));
    info->setFont(Theme::font(12, QFont::Normal));
    Theme::setTextColor(info, Theme::onSurfaceVariant());
    texts->addWidget(info);
    layout->addLayout(texts, 1);
    auto* add = GlyphIcon::toolButton(GlyphIcon::Glyph::Add, Theme::seed(),
                                      QStringLiteral("Tambah %1").arg(produk.nama_produk),
                                      QStringLiteral("pickAddButton"), row);
    layout->addWidget(add, 0, Qt::AlignVCenter);
    // The row's index is looked up when the button is clicked instead of being captured, and a
    // negative result emits nothing.
    connect(add, &QToolButton::clicked, this, [this, row] {
        if (const int at = indexOf(row); at >= 0)
            emit addRequested(produkAt(at));
    });
    return row;
}

// 16 is the row's top and bottom margins (8 + 8) and 2 is the spacing between the name and the
// info line; the kind is not used.
int ProdukPickList::estimatedHeight(int) const {
    return 16 + QFontMetrics(Theme::font(14, QFont::DemiBold)).height() + 2 +
           QFontMetrics(Theme::font(12, QFont::Normal)).height();
}

// The add button is the only focusable widget of a row.
QList<QWidget*> ProdukPickList::focusChain(QWidget* widget) const {
    return {widget->findChild<QToolButton*>(QStringLiteral("pickAddButton"))};
}
