#include "gui/views/transaksi/saran_produk_list.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/scroll_area.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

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
        "QFrame[saran=\"true\"][habis=\"true\"] { background: #F6F7F9; }")));

    // Lifted off the cart it covers.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 45));
    setGraphicsEffect(shadow);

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

void SaranProdukList::setProduk(const QList<Produk>& produk) {
    m_produk = produk;
    m_pressedRow = nullptr;
    m_tapping = false;
    // Rows go later: a tap on one of them is what rebuilds the list.
    for (QWidget* row : std::as_const(m_rows)) {
        row->removeEventFilter(this);
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (int i = 0; i < m_produk.size(); ++i) {
        QWidget* row = makeRow(m_produk.at(i), i);
        m_rowsLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    // The last row needs no separator under it: the frame closes the list.
    if (!m_rows.isEmpty())
        m_rows.last()->setStyleSheet(QStringLiteral("QFrame[saran=\"true\"] { border: none; }"));
}

QWidget* SaranProdukList::row(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

int SaranProdukList::preferredHeight() const {
    return std::min<int>(kMaxHeight, int(m_rows.size()) * kRowHeight + 2);
}

QWidget* SaranProdukList::makeRow(const Produk& produk, int index) {
    const bool habis = produk.stok <= 0;
    auto* row = new QFrame(m_content);
    row->setObjectName(QStringLiteral("saranItem_%1").arg(index));
    row->setProperty("saran", true);
    row->setProperty("habis", habis);
    row->setAccessibleName(produk.nama_produk);
    row->setFixedHeight(kRowHeight);
    row->setFocusPolicy(Qt::NoFocus);
    row->setCursor(habis ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    row->installEventFilter(this);

    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 6, 14, 6);
    line->setSpacing(12);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto* nama = new ElidedLabel(produk.nama_produk, row);
    nama->setObjectName(QStringLiteral("saranNama"));
    nama->setFont(Theme::font(14, QFont::DemiBold));
    nama->setTextColor(habis ? Theme::outline() : Theme::onSurface());
    texts->addWidget(nama);

    auto* detail = new QHBoxLayout();
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(6);
    const QString kode = produk.kode_produk.value_or(QString());
    if (!kode.isEmpty()) {
        auto* kodeLabel = new QLabel(kode + QStringLiteral(" · "), row);
        kodeLabel->setObjectName(QStringLiteral("saranKode"));
        kodeLabel->setFont(Theme::font(12, QFont::Normal));
        Theme::setTextColor(kodeLabel, habis ? Theme::outline() : kGrey);
        detail->addWidget(kodeLabel);
    }
    QColor stokColor = Theme::statusGreen();
    QColor stokBackground = Theme::statusGreenLight();
    if (produk.stok <= 0) {
        stokColor = Theme::statusRed();
        stokBackground = Theme::statusRedLight();
    } else if (produk.stok <= 5) {
        stokColor = Theme::statusOrange();
        stokBackground = Theme::statusOrangeLight();
    }
    auto* stok =
        new BadgeLabel(QStringLiteral("Stok: %1").arg(produk.stok), stokColor, stokBackground, row);
    stok->setObjectName(QStringLiteral("saranStok"));
    detail->addWidget(stok);
    if (habis) {
        auto* badge = new BadgeLabel(QStringLiteral("HABIS"), Qt::white, Theme::statusRed(), row);
        badge->setObjectName(QStringLiteral("saranHabis"));
        detail->addWidget(badge);
    }
    detail->addStretch(1);
    texts->addLayout(detail);
    line->addLayout(texts, 1);

    auto* harga = new QLabel(formatRupiah(produk.harga_jual), row);
    harga->setObjectName(QStringLiteral("saranHarga"));
    harga->setFont(Theme::font(14, QFont::Bold));
    Theme::setTextColor(harga, habis ? Theme::outline() : Theme::seed());
    line->addWidget(harga, 0, Qt::AlignVCenter);
    return row;
}

bool SaranProdukList::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<QWidget*>(watched);
    const int index = row ? int(m_rows.indexOf(row)) : -1;
    if (index < 0)
        return QFrame::eventFilter(watched, event);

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
