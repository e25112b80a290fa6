#include "gui/views/transaksi/saran_produk_list.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/drop_shadow.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kGrey(0x5F, 0x63, 0x6B);

} // namespace

SaranProdukList::SaranProdukList(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("suggestionList"));
    setAccessibleName(QStringLiteral("Saran produk"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(QStringLiteral(
        "#suggestionList { background: white; border: 1px solid #C9D3DE; border-radius: 10px; }"
        "QFrame[saran=\"true\"] { background: white; border: none; "
        "border-bottom: 1px solid @divider; }"
        "QFrame[saran=\"true\"]:hover { background: @seedTint; }"
        "QFrame[saran=\"true\"][habis=\"true\"] { background: #F6F7F9; }"
        "QFrame[saran=\"true\"][last=\"true\"] { border: none; }")));

    // Lifted off the cart it covers.
    if (parent)
        new DropShadow(this, 12, QPoint(0, 4), QColor(0, 0, 0, 45), 10);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_scroll = new ScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("suggestionScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("suggestionContent"));
    m_rowsLayout = new QVBoxLayout(m_content);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    column->addWidget(m_scroll);
}

void SaranProdukList::prepareRows(int count) {
    while (m_rows.size() < count) {
        m_rows.append(makeRow(int(m_rows.size())));
        QFrame* frame = m_rows.last().frame;
        m_rowsLayout->insertWidget(int(m_rows.size()) - 1, frame);
        if (m_rows.size() > m_produk.size())
            frame->hide();
        frame->ensurePolished();
    }
}

void SaranProdukList::setProduk(const QList<Produk>& produk) {
    // Typing a code often keeps the same first products ("8", "89", "899"...): the rows then
    // stay as they are, with nothing to lay out or paint again.
    const auto sameRow = [](const Produk& a, const Produk& b) {
        return a.id_produk == b.id_produk && a.nama_produk == b.nama_produk &&
               a.kode_produk == b.kode_produk && a.stok == b.stok && a.harga_jual == b.harga_jual;
    };
    const bool unchanged =
        std::equal(produk.cbegin(), produk.cend(), m_produk.cbegin(), m_produk.cend(), sameRow);
    m_produk = produk;
    m_pressedRow = nullptr;
    m_tapping = false;
    if (unchanged)
        return;
    prepareRows(int(m_produk.size()));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (i < m_produk.size()) {
            fillRow(row, m_produk.at(i), i == m_produk.size() - 1);
            row.frame->show();
        } else {
            row.frame->hide();
        }
    }
}

QWidget* SaranProdukList::row(int index) const {
    return index >= 0 && index < m_produk.size() ? m_rows.at(index).frame : nullptr;
}

int SaranProdukList::rowIndex(const QObject* frame) const {
    for (qsizetype i = 0; i < m_produk.size() && i < m_rows.size(); ++i) {
        if (m_rows.at(i).frame == frame)
            return int(i);
    }
    return -1;
}

int SaranProdukList::preferredHeight() const {
    return std::min<int>(kMaxHeight, int(m_produk.size()) * kRowHeight + 2);
}

SaranProdukList::Row SaranProdukList::makeRow(int index) {
    Row row;
    row.frame = new QFrame(m_content);
    row.frame->setObjectName(QStringLiteral("saranItem_%1").arg(index));
    row.frame->setProperty("saran", true);
    row.frame->setProperty("habis", false);
    row.frame->setProperty("last", false);
    row.frame->setFixedHeight(kRowHeight);
    row.frame->setFocusPolicy(Qt::NoFocus);
    row.frame->setCursor(Qt::PointingHandCursor);

    auto* line = new QHBoxLayout(row.frame);
    line->setContentsMargins(14, 6, 14, 6);
    line->setSpacing(12);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    row.nama = new ElidedLabel(QString(), row.frame);
    row.nama->setObjectName(QStringLiteral("saranNama"));
    row.nama->setFont(Theme::font(14, QFont::DemiBold));
    row.nama->setTextColor(Theme::onSurface());
    texts->addWidget(row.nama);

    row.detail = new QHBoxLayout();
    row.detail->setContentsMargins(0, 0, 0, 0);
    row.detail->setSpacing(6);
    row.kode = new QLabel(row.frame);
    row.kode->setObjectName(QStringLiteral("saranKode"));
    row.kode->setFont(Theme::font(12, QFont::Normal));
    Theme::setTextColor(row.kode, kGrey);
    row.detail->addWidget(row.kode);
    row.stok =
        new BadgeLabel(QString(), Theme::statusGreen(), Theme::statusGreenLight(), row.frame);
    row.stok->setObjectName(QStringLiteral("saranStok"));
    row.detail->addWidget(row.stok);
    row.detail->addStretch(1);
    texts->addLayout(row.detail);
    line->addLayout(texts, 1);

    row.harga = new QLabel(row.frame);
    row.harga->setObjectName(QStringLiteral("saranHarga"));
    row.harga->setFont(Theme::font(14, QFont::Bold));
    Theme::setTextColor(row.harga, Theme::seed());
    line->addWidget(row.harga, 0, Qt::AlignVCenter);
    row.frame->installEventFilter(this);
    return row;
}

void SaranProdukList::fillRow(Row& row, const Produk& produk, bool last) {
    const bool habis = produk.stok <= 0;
    row.frame->setAccessibleName(produk.nama_produk);
    row.nama->setText(produk.nama_produk);
    const QString kode = produk.kode_produk.value_or(QString());
    row.kode->setText(kode.isEmpty() ? QString() : kode + QStringLiteral(" · "));
    row.kode->setVisible(!kode.isEmpty());
    row.stok->setText(QStringLiteral("Stok: %1").arg(produk.stok));
    if (produk.stok <= 0)
        row.stok->setColors(Theme::statusRed(), Theme::statusRedLight());
    else if (produk.stok <= 5)
        row.stok->setColors(Theme::statusOrange(), Theme::statusOrangeLight());
    else
        row.stok->setColors(Theme::statusGreen(), Theme::statusGreenLight());
    row.harga->setText(formatRupiah(produk.harga_jual));

    // The look of a row only changes between a product in stock and one without, and for the
    // last row, which needs no separator under it: the frame closes the list.
    const bool wasHabis = row.frame->property("habis").toBool();
    if (habis != wasHabis || last != row.frame->property("last").toBool()) {
        row.frame->setProperty("habis", habis);
        row.frame->setProperty("last", last);
        row.frame->style()->unpolish(row.frame);
        row.frame->style()->polish(row.frame);
        row.frame->update();
    }
    if (habis == wasHabis)
        return;
    row.frame->setCursor(habis ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    row.nama->setTextColor(habis ? Theme::outline() : Theme::onSurface());
    Theme::setTextColor(row.kode, habis ? Theme::outline() : kGrey);
    Theme::setTextColor(row.harga, habis ? Theme::outline() : Theme::seed());
    if (habis) {
        row.habis =
            new BadgeLabel(QStringLiteral("HABIS"), Qt::white, Theme::statusRed(), row.frame);
        row.habis->setObjectName(QStringLiteral("saranHabis"));
        row.detail->insertWidget(2, row.habis);
    } else {
        // Gone rather than hidden: a row of a product in stock has no such badge at all.
        delete row.habis;
        row.habis = nullptr;
    }
}

bool SaranProdukList::eventFilter(QObject* watched, QEvent* event) {
    const int index = rowIndex(watched);
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    auto* row = static_cast<QWidget*>(watched);

    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_pressedRow = row;
        m_tapping = true;
        emit tapStarted();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool onRow =
            row == m_pressedRow &&
            row->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        m_pressedRow = nullptr;
        m_tapping = false;
        const Produk produk = m_produk.at(index);
        if (onRow && produk.stok > 0)
            emit chosen(produk);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
