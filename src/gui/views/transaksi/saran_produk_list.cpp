/*
 * Draws a scrolling list of product suggestions as fixed-height rows painted straight onto one
 * widget, with each row's texts measured once into static texts whenever the product list changes.
 * SaranRows hands its paint and pointer events to SaranProdukList, which keeps the hovered and
 * pressed rows and emits chosen for a product with stock when a left press and its release land on
 * the same row. setProduk replaces the products and skips all rebuilding when the new list matches
 * the old one field by field. Screen readers reach the rows through an accessibility factory
 * installed once, which gives one list item per product and reads each item's texts from the list
 * at call time.
 */
#include "gui/views/transaksi/saran_produk_list.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/drop_shadow.h"
#include "gui/widgets/scroll_area.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace {

// The code text's colour on a row with stock; a row without stock uses the theme's outline colour
// for every text.
const QColor kGrey(0x5F, 0x63, 0x6B);
// A row without stock gets this background instead of white or the hover tint, so hovering it
// shows no change.
const QColor kHabisBackground(0xF6, 0xF7, 0xF9);

// A row's inner margins and the gaps between its texts.
constexpr int kPadX = 14;
// Taken off both the top and the bottom of the row's content height in paintRow.
constexpr int kPadY = 6;
// The least room left between the name's right edge and the price, which together decide how wide
// the name may be.
constexpr int kGap = 12;
// kLineGap separates the name line from the detail line; kBadgeGap separates the code from the
// stock badge and the stock badge from HABIS.
constexpr int kLineGap = 3;
constexpr int kBadgeGap = 6;

// The code text already ends with it, so a description reads like "A1 · Stok: 4 · " followed by
// the price.
const QString kSeparator = QStringLiteral(" · ");

} // namespace

// The widget the rows are painted on, inside the list's scroll area. It keeps no state of its
// own: it hands its paint and pointer events to the list.
class SaranRows final : public QWidget {
    Q_OBJECT
public:
    // Created without a parent; the list's constructor hands it to the scroll area, which then
    // becomes its parent.
    explicit SaranRows(SaranProdukList* list) : QWidget(nullptr), m_list(list) {
        setObjectName(QStringLiteral("suggestionRows"));
        setFocusPolicy(Qt::NoFocus);
        // Without tracking, move events would arrive only while a button is held, and the hover
        // would not follow the pointer.
        setMouseTracking(true);
        // Every pixel is a row's: nothing under it needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        // The default cursor; the list switches it to the forbidden one over a row without stock.
        setCursor(Qt::PointingHandCursor);
    }

    SaranProdukList* list() const { return m_list; }

protected:
    // Only the exposed rectangle goes to the list, so a hover change repaints just the two rows
    // involved.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_list->paintRows(painter, event->rect());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Past the last row rowAt gives -1, which clears the hover.
        m_list->setHovered(m_list->rowAt(event->position().toPoint().y()));
    }
    void leaveEvent(QEvent*) override { m_list->setHovered(-1); }
    // Only the left button starts or ends a tap; any other button is ignored.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_list->press(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_list->release(event->position().toPoint());
    }

private:
    SaranProdukList* m_list;
};

namespace {

// One row for a screen reader: the product's name, and its code, stock and price as the
// description. A row that can no longer be there (the list got shorter) reads as invalid.
class SaranRowAccessible final : public QAccessibleInterface {
public:
    SaranRowAccessible(SaranRows* rows, int index) : m_rows(rows), m_index(index) {}

    // Becomes false once the rows widget is destroyed (the QPointer goes null) or once the list
    // has fewer products than this index.
    bool isValid() const override { return m_rows && m_index < m_rows->list()->produk().size(); }
    // A row is no QObject, so there is none to return; parent() points to the rows widget's own
    // interface instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_rows ? m_rows->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_rows ? QAccessible::queryAccessibleInterface(m_rows.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // Other kinds of text are empty. For code "A1" and stock 0, the description reads "A1 · Stok:
    // 0 · HABIS · " followed by the price.
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        const SaranProdukList::Baris baris = m_rows->list()->baris(m_index);
        if (kind == QAccessible::Name)
            return baris.nama;
        if (kind == QAccessible::Description) {
            return baris.kode + baris.stok +
                   (baris.habis ? kSeparator + QStringLiteral("HABIS") : QString()) + kSeparator +
                   baris.harga;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The row's rectangle in the rows widget, moved to screen coordinates by mapping its top-left
    // corner.
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect row = m_rows->list()->rowRect(m_index);
        return {m_rows->mapToGlobal(row.topLeft()), row.size()};
    }

    // An invalid row reports a default, empty state.
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        // A product without stock cannot be chosen.
        state.disabled = m_rows->list()->baris(m_index).habis;
        // visibleRegion is the part of the rows widget that the scroll viewport shows, so a row
        // scrolled out of it is reported as both invisible and offscreen.
        const QRect shown = m_rows->visibleRegion().boundingRect();
        state.invisible = !shown.intersects(m_rows->list()->rowRect(m_index));
        state.offscreen = state.invisible;
        return state;
    }

private:
    QPointer<SaranRows> m_rows;
    int m_index;
};

// The rows as a list, one child per suggestion. The children read the list afresh on every
// call, so a reader that counted them before the list changed gets invalid rows, not a crash.
class SaranRowsAccessible final : public QAccessibleWidget {
public:
    explicit SaranRowsAccessible(SaranRows* rows) : QAccessibleWidget(rows, QAccessible::List) {}
    // Each row interface handed out was registered with QAccessible, so it is deleted here by its
    // id.
    ~SaranRowsAccessible() override {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Follows the product count live, not the number of cached children.
    int childCount() const override { return int(rows()->list()->produk().size()); }

    // Row interfaces are made lazily and cached by index. Later calls return the same interface
    // even after the list changes; it then reads whatever row now sits at that index.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_children.constFind(index);
        if (found == m_children.cend()) {
            found = m_children.insert(index, QAccessible::registerAccessibleInterface(
                                                 new SaranRowAccessible(rows(), index)));
        }
        return QAccessible::accessibleInterface(*found);
    }

    // A linear search through the cache; a cached index that lies past the current count answers
    // -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }

    // Takes screen coordinates. A point below the last row gets -1 from rowAt, and child turns
    // that into null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = rows()->mapFromGlobal(QPoint(x, y));
        if (!rows()->rect().contains(local))
            return nullptr;
        return child(rows()->list()->rowAt(local.y()));
    }

private:
    SaranRows* rows() const { return static_cast<SaranRows*>(widget()); }

    // Mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> m_children;
};

// Qt consults the installed factories for each object that wants an interface; this one answers
// only for SaranRows, matched by class name, and returns null for everything else so the default
// interfaces apply.
QAccessibleInterface* saranRowsAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(SaranRows::staticMetaObject.className()))
        return nullptr;
    auto* rows = qobject_cast<SaranRows*>(object);
    return rows ? new SaranRowsAccessible(rows) : nullptr;
}

} // namespace

SaranProdukList::SaranProdukList(QWidget* parent)
    : QFrame(parent), m_namaFont(Theme::font(14, QFont::DemiBold)),
      m_kodeFont(Theme::font(12, QFont::Normal)), m_badgeFont(BadgeLabel::badgeFont()),
      m_hargaFont(Theme::font(14, QFont::Bold)), m_namaMetrics(m_namaFont),
      m_badgeMetrics(m_badgeFont) {
    // A function-local static, so the factory is installed once per process however many lists are
    // created.
    static const bool accessibleRows = [] {
        QAccessible::installFactory(saranRowsAccessible);
        return true;
    }();
    Q_UNUSED(accessibleRows);

    setObjectName(QStringLiteral("suggestionList"));
    setAccessibleName(QStringLiteral("Saran produk"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(QStringLiteral(
        "#suggestionList { background: white; border: 1px solid #C9D3DE; border-radius: 10px; }")));

    // Lifted off the cart it covers.
    if (parent)
        new DropShadow(this, 12, QPoint(0, 4), QColor(0, 0, 0, 45), 10);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // With widgetResizable and no horizontal bar, the rows widget always takes the viewport's
    // width, and paintRow lays every row out from that width.
    m_scroll = new ScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("suggestionScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not filled, because paintRows covers every exposed pixel, including the part below the last
    // row.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsWidget = new SaranRows(this);
    m_scroll->setWidget(m_rowsWidget);
    column->addWidget(m_scroll);

    // HABIS is the same badge on every row, so its text, exact width and pill size are made once
    // here and reused by paintRow.
    m_habis = m_texts.get(QStringLiteral("HABIS"), m_badgeFont);
    m_habisWidth = badgeTextWidth(QStringLiteral("HABIS"));
    // The pill's size uses the width rounded to whole pixels, while the exact width is kept for
    // centring the text inside it.
    m_habisSize = BadgeLabel::badgeSize(qRound(m_habisWidth), m_badgeMetrics);
}

SaranProdukList::~SaranProdukList() = default;

QWidget* SaranProdukList::rowsWidget() const {
    return m_rowsWidget;
}

// Stock of 0 or less gives red colours and sets habis, 1 to 5 gives orange, and more gives green;
// for example, stock 3 gives "Stok: 3" on an orange badge. An empty or absent code leaves both the
// code text and its static text unset.
SaranProdukList::Row SaranProdukList::measure(const Produk& produk) {
    Row row;
    Baris& baris = row.baris;
    baris.nama = produk.nama_produk;
    const QString kode = produk.kode_produk.value_or(QString());
    baris.kode = kode.isEmpty() ? QString() : kode + kSeparator;
    baris.stok = QStringLiteral("Stok: %1").arg(produk.stok);
    if (produk.stok <= 0) {
        baris.stokForeground = Theme::statusRed();
        baris.stokBackground = Theme::statusRedLight();
    } else if (produk.stok <= 5) {
        baris.stokForeground = Theme::statusOrange();
        baris.stokBackground = Theme::statusOrangeLight();
    } else {
        baris.stokForeground = Theme::statusGreen();
        baris.stokBackground = Theme::statusGreenLight();
    }
    baris.habis = produk.stok <= 0;
    baris.harga = formatRupiah(produk.harga_jual);

    // Sized as a label sizes its text (whole pixels, rounded up), so the rows keep the look they
    // had when they were made of labels.
    const auto labelSize = [](const QStaticText& text) {
        // Each dimension is rounded up on its own; for example, a text of 57.2 by 17.4 gives 58 by
        // 18.
        return QSize(qCeil(text.size().width()), qCeil(text.size().height()));
    };
    if (!baris.kode.isEmpty()) {
        row.kode = m_texts.get(baris.kode, m_kodeFont);
        row.kodeSize = labelSize(row.kode);
    }
    row.stok = m_texts.get(baris.stok, m_badgeFont);
    row.stokWidth = badgeTextWidth(baris.stok);
    row.stokSize = BadgeLabel::badgeSize(qRound(row.stokWidth), m_badgeMetrics);
    row.harga = m_texts.get(baris.harga, m_hargaFont);
    row.hargaSize = labelSize(row.harga);
    return row;
}

// Once there are more than 1000 cached widths, the whole cache is dropped and refilled as texts
// come back.
qreal SaranProdukList::badgeTextWidth(const QString& text) {
    // A badge is sized and its text centred by the text's exact advance (a laid-out text's size
    // is rounded up); the stock texts repeat, so each is measured once.
    auto it = m_badgeWidths.constFind(text);
    if (it == m_badgeWidths.cend()) {
        if (m_badgeWidths.size() > 1000)
            m_badgeWidths.clear();
        it = m_badgeWidths.insert(text, QFontMetricsF(m_badgeFont).horizontalAdvance(text));
    }
    return *it;
}

// The press and tap state are reset even when nothing else changes, so a release that follows a
// new list never chooses anything.
void SaranProdukList::setProduk(const QList<Produk>& produk) {
    // Typing a code often keeps the same first products ("8", "89", "899"...): the rows then
    // stay as they are, with nothing to paint again.
    const auto sameRow = [](const Produk& a, const Produk& b) {
        return a.id_produk == b.id_produk && a.nama_produk == b.nama_produk &&
               a.kode_produk == b.kode_produk && a.stok == b.stok && a.harga_jual == b.harga_jual;
    };
    // The four-iterator form of std::equal is false when the lengths differ, so a shorter or
    // longer list always rebuilds.
    const bool unchanged =
        std::equal(produk.cbegin(), produk.cend(), m_produk.cbegin(), m_produk.cend(), sameRow);
    // Taken before m_produk is overwritten.
    const bool resized = produk.size() != m_produk.size();
    m_produk = produk;
    m_pressed = -1;
    m_tapping = false;
    if (unchanged)
        return;

    m_rows.clear();
    m_rows.reserve(m_produk.size());
    for (const Produk& p : std::as_const(m_produk))
        m_rows.append(measure(p));
    // A hover past the new end is dropped. A hover that survives updates the cursor, because the
    // product now under the pointer may be out of stock.
    if (m_hovered >= m_rows.size())
        m_hovered = -1;
    if (m_hovered >= 0)
        m_rowsWidget->setCursor(m_rows.at(m_hovered).baris.habis ? Qt::ForbiddenCursor
                                                                 : Qt::PointingHandCursor);
    // Only a new number of rows changes the scroll area's layout; otherwise a repaint will do.
    if (resized)
        m_rowsWidget->setMinimumHeight(int(m_rows.size()) * kRowHeight);
    m_rowsWidget->update();
    // ObjectReorder tells a reader that the children changed; the event is sent only while
    // accessibility is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_rowsWidget, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// An index out of range gives a default Baris with empty texts.
SaranProdukList::Baris SaranProdukList::baris(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).baris : Baris{};
}

// Out of range gives an empty rectangle, and updating an empty rectangle repaints nothing, so
// setHovered may pass -1.
QRect SaranProdukList::rowRect(int index) const {
    if (index < 0 || index >= m_rows.size())
        return {};
    return {0, index * kRowHeight, m_rowsWidget->width(), kRowHeight};
}

// Any y from 0 up to kRowHeight - 1 is row 0. A negative y, or a row past the end, gives -1.
int SaranProdukList::rowAt(int y) const {
    const int index = y < 0 ? -1 : y / kRowHeight;
    return index < m_rows.size() ? index : -1;
}

// The extra 2 pixels are the one-pixel layout margins above and below; past kMaxHeight the list
// scrolls.
int SaranProdukList::preferredHeight() const {
    return std::min<int>(kMaxHeight, int(m_produk.size()) * kRowHeight + 2);
}

// Paints only the rows the exposed rectangle touches. Clamping to the row count minus one means an
// empty list paints no rows, only the white fill.
void SaranProdukList::paintRows(QPainter& painter, const QRect& exposed) const {
    const int width = m_rowsWidget->width();
    const int first = std::max(0, exposed.top() / kRowHeight);
    const int last = std::min(int(m_rows.size()) - 1, exposed.bottom() / kRowHeight);
    for (int i = first; i <= last; ++i)
        paintRow(painter, i, width);
    // Below the last row (the viewport is taller only while the list grows).
    const int end = int(m_rows.size()) * kRowHeight;
    // The exposed bottom is inclusive, hence the + 1 in the fill's height.
    if (exposed.bottom() >= end)
        painter.fillRect(QRect(exposed.left(), end, exposed.width(), exposed.bottom() - end + 1),
                         Qt::white);
}

void SaranProdukList::paintRow(QPainter& painter, int index, int width) const {
    const Row& row = m_rows.at(index);
    const Baris& baris = row.baris;
    const int top = index * kRowHeight;
    // The last row gets no divider, because the frame's border closes it.
    const bool last = index == m_rows.size() - 1;

    const QColor background =
        baris.habis ? kHabisBackground : (index == m_hovered ? Theme::seedTint() : Qt::white);
    painter.fillRect(QRect(0, top, width, kRowHeight), background);
    // A line between rows; the list's own frame closes the last one.
    if (!last)
        painter.fillRect(QRect(0, top + kRowHeight - 1, width, 1), Theme::divider());

    // The name above the code and badges, the price at the right, centred in the row (less
    // the line at its foot): the spare height goes evenly above, between and below the lines.
    const int contentTop = top + kPadY;
    // Leaves out the divider pixel at the row's foot and both vertical paddings.
    const int contentHeight = kRowHeight - 1 - 2 * kPadY;
    const int namaHeight = m_namaMetrics.height();
    const int detailHeight = std::max(row.kodeSize.height(), row.stokSize.height());
    // The spare height is split in three parts: above the name, between the two lines on top of
    // kLineGap, and below the details. For example, a content height of 40 with a name of 18, a
    // gap of 3 and details of 16 leaves 3, so each part is 1.
    const int spare = std::max(0, contentHeight - namaHeight - kLineGap - detailHeight) / 3;
    const int namaTop = contentTop + spare;
    const int detailTop = namaTop + namaHeight + kLineGap + spare;

    // The price sits kPadX from the right edge and is centred in the content height, so the name's
    // width is measured from it.
    const QRect harga(width - kPadX - row.hargaSize.width(),
                      contentTop + (contentHeight - row.hargaSize.height()) / 2,
                      row.hargaSize.width(), row.hargaSize.height());
    painter.setFont(m_hargaFont);
    painter.setPen(baris.habis ? Theme::outline() : Theme::seed());
    LaidOutTexts::draw(painter, harga, Qt::AlignLeft | Qt::AlignVCenter, row.harga);

    // The name gets whatever width the price leaves, never below zero, and its static text is
    // fetched for that width.
    const QRect nama(kPadX, namaTop, std::max(0, harga.left() - kGap - kPadX), namaHeight);
    painter.setFont(m_namaFont);
    painter.setPen(baris.habis ? Theme::outline() : Theme::onSurface());
    LaidOutTexts::draw(painter, nama, Qt::AlignLeft | Qt::AlignVCenter,
                       m_texts.get(baris.nama, m_namaFont, nama.width()));

    int x = kPadX;
    if (!baris.kode.isEmpty()) {
        const QRect kode(x, detailTop + (detailHeight - row.kodeSize.height()) / 2,
                         row.kodeSize.width(), row.kodeSize.height());
        painter.setFont(m_kodeFont);
        painter.setPen(baris.habis ? Theme::outline() : kGrey);
        LaidOutTexts::draw(painter, kode, Qt::AlignLeft | Qt::AlignVCenter, row.kode);
        // The stock badge starts kBadgeGap after the code, or at the left padding when there is no
        // code.
        x = kode.right() + 1 + kBadgeGap;
    }
    // The badges are drawn as BadgeLabel draws itself.
    const auto drawBadgeText = [&painter](const QRect& box, const QStaticText& text, qreal width) {
        // The text is centred by its exact advance, not by the static text's rounded width, so it
        // sits in the pill the way the HABIS badge and BadgeLabel text do.
        painter.drawStaticText(QPointF(box.left() + (box.width() - width) / 2,
                                       box.top() + (box.height() - text.size().height()) / 2),
                               text);
    };
    // The painter's state is saved before the badges and restored once they are drawn.
    painter.save();
    painter.setFont(m_badgeFont);
    const QRect stok(QPoint(x, detailTop + (detailHeight - row.stokSize.height()) / 2),
                     row.stokSize);
    BadgeLabel::paintPill(painter, stok, baris.stokBackground);
    painter.setPen(baris.stokForeground);
    drawBadgeText(stok, row.stok, row.stokWidth);
    // The HABIS pill follows the stock badge at the same vertical centre, white text on red.
    if (baris.habis) {
        const QRect habis(QPoint(stok.right() + 1 + kBadgeGap,
                                 detailTop + (detailHeight - m_habisSize.height()) / 2),
                          m_habisSize);
        BadgeLabel::paintPill(painter, habis, Theme::statusRed());
        painter.setPen(Qt::white);
        drawBadgeText(habis, m_habis, m_habisWidth);
    }
    painter.restore();
}

// Repaints only the old and the new row. With -1 the cursor is left as it was.
void SaranProdukList::setHovered(int index) {
    if (index == m_hovered)
        return;
    const int before = m_hovered;
    m_hovered = index;
    m_rowsWidget->update(rowRect(before));
    m_rowsWidget->update(rowRect(index));
    if (index >= 0)
        m_rowsWidget->setCursor(m_rows.at(index).baris.habis ? Qt::ForbiddenCursor
                                                             : Qt::PointingHandCursor);
}

// A press below the last row starts no tap and emits nothing.
void SaranProdukList::press(const QPoint& pos) {
    m_pressed = rowAt(pos.y());
    if (m_pressed < 0)
        return;
    m_tapping = true;
    emit tapStarted();
}

// The pressed row is cleared first, so a second release does nothing.
void SaranProdukList::release(const QPoint& pos) {
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed < 0)
        return;
    m_tapping = false;
    // Chosen only when the pointer comes up on the row it went down on.
    if (!rowRect(pressed).contains(pos))
        return;
    // Copied so the emitted product stays valid even if a receiver replaces the list.
    const Produk produk = m_produk.at(pressed);
    // A row without stock still sends tapStarted on press but is never chosen.
    if (produk.stok > 0)
        emit chosen(produk);
}

#include "saran_produk_list.moc"
