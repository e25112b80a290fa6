/*
 * Builds the dashboard page and keeps it in step with the DashboardController it leases from the
 * registry. The page is a stack holding a spinner and a scrolled column. The column holds a
 * gradient card for today's sales, four stat cards, four master-data tiles that open their pages,
 * and the month's chart card. The build methods run once, in the constructor, and store every
 * label that can change in a member. After that, the three show methods rewrite only those labels
 * and the stack indexes whenever the controller signals a change in loading, figures or counts.
 * Both the refresh button and the Refresh key go back through controller().load().
 */
#include "gui/views/dashboard/dashboard_view.h"

#include "core/controllers/navigation_controller.h"
#include "core/laporan/laba_rugi.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/dashboard/dashboard_chart.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/responsive_grid.h"
#include "gui/widgets/scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexes the stat cards. The order must match kStatLooks, the values array in showFigures and
// kStats (4), because all three are read by the same index.
enum Stat { PenjualanBulanIni, PendapatanBersih, PengeluaranHariIni, PengeluaranBulanIni };

// Static look of one stat card: the object name given to the card, its visible title, and the icon
// name passed to Theme::namedIcon.
struct StatLook {
    const char* objectName;
    const char* title;
    const char* icon;
};

// One entry per Stat, in enum order. buildStatCard reads it as kStatLooks[stat], so stat must lie
// in 0..3.
const StatLook kStatLooks[] = {
    {"statPenjualanBulanIni", "Total Penjualan Bulan Ini", "bar_chart"},
    {"statPendapatanBersih", "Pendapatan Bersih", "assessment"},
    {"statPengeluaranHariIni", "Pengeluaran Hari Ini", "money_off"},
    {"statPengeluaranBulanIni", "Pengeluaran Bulan Ini", "receipt_long"},
};

// Look and target of one master-data tile. The accent is a function, so the colour is read from
// Theme when the tile is built. The page is the NavigationController index changed to on click.
struct TileLook {
    const char* name;
    const char* icon;
    int page;
    QColor (*accent)();
};

// Tile order must match the counts array in showCounts (kategori, produk, member, supplier) and
// kTiles (4).
const TileLook kTileLooks[] = {
    {"Kategori", "category", NavigationController::Kategori, &Theme::seed},
    {"Produk", "inventory_2", NavigationController::Produk, &Theme::statusGreen},
    {"Member", "people", NavigationController::Member, &Theme::statusOrange},
    {"Supplier", "local_shipping", NavigationController::Supplier, &Theme::seed},
};

// The net income turns red below zero.
QColor statAccent(int stat, qint64 value) {
    // buildStatCard calls this with value 0, so the net-income icon is always built green.
    // PengeluaranBulanIni, which has no case of its own, falls to the default red.
    switch (stat) {
    case PenjualanBulanIni:
        return Theme::seed();
    case PendapatanBersih:
        return value < 0 ? Theme::statusRed() : Theme::statusGreen();
    case PengeluaranHariIni:
        return Theme::statusOrange();
    default:
        return Theme::statusRed();
    }
}

// Makes a square label with a centred glyph over a rounded, tinted background. The glyph is 11/20
// of the side and the corner radius a quarter of it, in integer maths. A side of 56 gives a 30 px
// glyph and a 14 px radius, 44 gives 24 and 11, and 36 gives 19 and 9.
QLabel* iconTile(const QString& icon, const QColor& color, const QColor& background, int size,
                 QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Theme::namedIcon(icon, color, size * 11 / 20).pixmap(size * 11 / 20));
    // The background goes in as an rgba() style sheet carrying QColor's 0–255 alpha, so
    // translucent backgrounds such as lightOf's keep their transparency.
    tile->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: %5px;")
                            .arg(background.red())
                            .arg(background.green())
                            .arg(background.blue())
                            .arg(background.alpha())
                            .arg(size / 4));
    return tile;
}

// Returns the same colour at alpha 30 of 255; it is the pale square behind the stat and tile
// icons.
QColor lightOf(const QColor& color) {
    QColor light = color;
    light.setAlpha(30);
    return light;
}

// Section heading at 12 pt demibold with 0.8 px of extra letter spacing, in the muted text colour.
// Callers may recolour it afterwards, as the main card does.
QLabel* sectionLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = Theme::font(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    Theme::setTextColor(label, Theme::onSurfaceVariant());
    return label;
}

} // namespace

// m_today is read from the Clock only once, here. The header date and chart period therefore keep
// the construction day even if the page stays open past midnight.
DashboardView::DashboardView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_controller(registry, parent),
      m_today(registry.get<Clock>().now().date()) {
    setObjectName(QStringLiteral("dashboardView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Page 0 of m_body is the spinner and page 1 the scrolled content; showLoading switches
    // between them by these indexes.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("dashboardBody"));
    layout->addWidget(m_body);

    auto* loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("dashboardLoading"));
    auto* centre = new QVBoxLayout(loading);
    auto* spinner = new BusySpinner(36, loading);
    spinner->setObjectName(QStringLiteral("dashboardSpinner"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    auto* scroll = new ScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that comes and goes with the page's height would shift the layout on each refresh.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildContent fills m_statValues, m_tileCounts, m_chart and m_chartBody. The show methods
    // dereference these without checks, so buildContent must run before them.
    scroll->setWidget(buildContent());
    m_body->addWidget(scroll);

    // Anywhere in the window while the page is shown, as a pull-down would be on a touch screen.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Follows the same path as the refresh button: the controller reloads and the page updates
    // through the signals connected below.
    connect(refresh, &QShortcut::activated, this, [this] { controller().load(); });

    connect(&controller(), &DashboardController::isLoadingChanged, this,
            &DashboardView::showLoading);
    connect(&controller(), &DashboardController::figuresChanged, this, &DashboardView::showFigures);
    connect(&controller(), &DashboardController::countsChanged, this, &DashboardView::showCounts);
    // Shows what the controller already holds, since the signals only report later changes.
    // showLoading comes last, so the content page is filled before it can be revealed.
    showFigures();
    showCounts();
    showLoading();
}

DashboardView::~DashboardView() = default;

// The day is not zero-padded, so the fifth of a month shows as 5. The weekday and month names come
// from namaHari and bulanSingkat, using Qt's dayOfWeek and month numbers.
QString DashboardView::headerDate(const QDate& date) {
    return QStringLiteral("%1, %2 %3 %4")
        .arg(namaHari(date.dayOfWeek()))
        .arg(date.day())
        .arg(bulanSingkat(date.month()))
        .arg(date.year());
}

// The period always starts at 01, so it runs from the month's first day up to date; on the first
// of a month it reads "01 – 1 …".
QString DashboardView::chartPeriod(const QDate& date) {
    return QStringLiteral("01 – %1 %2 %3")
        .arg(date.day())
        .arg(bulanSingkat(date.month()))
        .arg(date.year());
}

// Builds the scrolled column from top to bottom. The final stretch keeps everything at the top
// when the viewport is taller than the content.
QWidget* DashboardView::buildContent() {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto* column = new QVBoxLayout(content);
    // Room at the bottom, so the chart can be scrolled clear of the assistant's floating button.
    column->setContentsMargins(24, 20, 24, 88);
    column->setSpacing(16);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* date = new QLabel(headerDate(m_today), content);
    date->setObjectName(QStringLiteral("dashboardDate"));
    date->setFont(Theme::font(13, QFont::Normal));
    Theme::setTextColor(date, Theme::onSurfaceVariant());
    auto* title = new QLabel(QStringLiteral("Dashboard"), content);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    title->setFont(Theme::font(22, QFont::Bold));
    Theme::setTextColor(title, Theme::onSurface());
    titles->addWidget(date);
    titles->addWidget(title);
    header->addLayout(titles, 1);
    QToolButton* refresh = GlyphIcon::toolButton(GlyphIcon::Glyph::Refresh, Theme::seed(),
                                                 QStringLiteral("Muat Ulang"),
                                                 QStringLiteral("refreshButton"), content, 22);
    connect(refresh, &QToolButton::clicked, this, [this] { controller().load(); });
    header->addWidget(refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(buildMainCard(content));

    m_statGrid = new ResponsiveGrid(560, 2, 1, content);
    m_statGrid->setObjectName(QStringLiteral("statGrid"));
    m_statGrid->setSpacing(12);
    // Each stat card's value label lands in m_statValues at the index equal to its Stat value.
    for (int stat = 0; stat < kStats; ++stat)
        m_statGrid->addWidget(buildStatCard(stat, m_statGrid));
    column->addWidget(m_statGrid);

    column->addSpacing(4);
    column->addWidget(
        sectionLabel(QStringLiteral("DATA MASTER"), QStringLiteral("dataMasterLabel"), content));
    m_tileGrid = new ResponsiveGrid(480, 4, 2, content);
    m_tileGrid->setObjectName(QStringLiteral("tileGrid"));
    m_tileGrid->setSpacing(12);
    for (int tile = 0; tile < kTiles; ++tile)
        m_tileGrid->addWidget(buildTile(tile, m_tileGrid));
    column->addWidget(m_tileGrid);

    column->addSpacing(4);
    column->addWidget(buildChartCard(content));
    column->addStretch(1);
    return content;
}

// The style sheet is scoped to the card's object name. QLabel inherits QFrame, so an unscoped
// QFrame rule would also paint the gradient and radius on the labels inside.
QWidget* DashboardView::buildMainCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("penjualanHariIniCard"));
    card->setStyleSheet(
        Theme::css(QStringLiteral("QFrame#penjualanHariIniCard { border-radius: 16px; "
                                  "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                  "stop:0 @seed, stop:1 @seedPressed); }")));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* label = sectionLabel(QStringLiteral("PENJUALAN HARI INI"),
                               QStringLiteral("penjualanHariIniLabel"), card);
    // The heading is recoloured to translucent white because it sits on the seed gradient rather
    // than on the surface colour.
    Theme::setTextColor(label, QColor(255, 255, 255, 210));
    // Kept as members, because showFigures rewrites the text of both labels on every figures
    // change.
    m_penjualanHariIni = new QLabel(card);
    m_penjualanHariIni->setObjectName(QStringLiteral("penjualanHariIniValue"));
    m_penjualanHariIni->setFont(Theme::font(30, QFont::Bold));
    Theme::setTextColor(m_penjualanHariIni, Qt::white);
    m_transaksiHariIni = new QLabel(card);
    m_transaksiHariIni->setObjectName(QStringLiteral("transaksiHariIniValue"));
    m_transaksiHariIni->setFont(Theme::font(13, QFont::Medium));
    Theme::setTextColor(m_transaksiHariIni, QColor(255, 255, 255, 220));
    texts->addWidget(label);
    texts->addWidget(m_penjualanHariIni);
    texts->addWidget(m_transaksiHariIni);
    row->addLayout(texts, 1);
    row->addWidget(
        iconTile(QStringLiteral("point_of_sale"), Qt::white, QColor(255, 255, 255, 40), 56, card),
        0, Qt::AlignVCenter);
    return card;
}

// Builds the card for stat (0..3) and records its value label in m_statValues[stat]. The value
// stays empty until showFigures runs.
QWidget* DashboardView::buildStatCard(int stat, QWidget* parent) {
    const StatLook& look = kStatLooks[stat];
    auto* card = new Card(parent);
    card->setObjectName(QString::fromLatin1(look.objectName));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    const QColor accent = statAccent(stat, 0);
    auto* icon = iconTile(QString::fromLatin1(look.icon), accent, lightOf(accent), 44, card);
    icon->setObjectName(QStringLiteral("statIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(QString::fromUtf8(look.title), card);
    title->setObjectName(QStringLiteral("statTitle"));
    title->setFont(Theme::font(13, QFont::Normal));
    Theme::setTextColor(title, Theme::onSurfaceVariant());
    auto* value = new QLabel(card);
    value->setObjectName(QStringLiteral("statValue"));
    value->setFont(Theme::font(19, QFont::Bold));
    Theme::setTextColor(value, Theme::onSurface());
    texts->addWidget(title);
    texts->addWidget(value);
    row->addLayout(texts, 1);
    m_statValues[stat] = value;
    return card;
}

// Builds one tile as a flat push button with its own layout inside. The count label is stored in
// m_tileCounts[tile] for showCounts.
QPushButton* DashboardView::buildTile(int tile, QWidget* parent) {
    const TileLook& look = kTileLooks[tile];
    const QString name = QString::fromLatin1(look.name);
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("tile") + name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(96);
    button->setStyleSheet(Theme::css(
        QStringLiteral("QPushButton { background: @surface; border: 1px solid @outlineVariant; "
                       "border-radius: 12px; padding: 0; text-align: left; }"
                       "QPushButton:hover { background: @seedTint; border-color: @seed; }"
                       "QPushButton:pressed { background: @seedTintPressed; }")));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* top = new QHBoxLayout();
    const QColor accent = look.accent();
    auto* icon = iconTile(QString::fromLatin1(look.icon), accent, lightOf(accent), 36, button);
    auto* count = new QLabel(button);
    count->setObjectName(QStringLiteral("tileCount"));
    count->setFont(Theme::font(22, QFont::Bold));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Theme::setTextColor(count, Theme::onSurface());
    top->addWidget(icon);
    top->addStretch(1);
    top->addWidget(count);
    auto* label = new QLabel(name, button);
    label->setObjectName(QStringLiteral("tileName"));
    label->setFont(Theme::font(13, QFont::Medium));
    Theme::setTextColor(label, Theme::onSurfaceVariant());
    column->addLayout(top);
    column->addWidget(label);
    // The icon and both labels let mouse events through, so hover, press and click reach the
    // button underneath instead of stopping at a child.
    for (QWidget* child :
         {static_cast<QWidget*>(icon), static_cast<QWidget*>(count), static_cast<QWidget*>(label)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tileCounts[tile] = count;

    const int page = look.page;
    // The navigation controller is looked up at click time, not at build time. If the registry
    // holds none, the click does nothing.
    connect(button, &QPushButton::clicked, this, [this, page] {
        if (auto* navigation = m_registry.find<NavigationController>())
            navigation->changeIndex(page);
    });
    return button;
}

// The legend is built from DashboardChart's own names and colours, so it always matches the lines.
// Below it sits a stack with the chart on page 0 and an empty-state label on page 1.
QWidget* DashboardView::buildChartCard(QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("grafikCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Grafik Bulan Ini"), card);
    title->setObjectName(QStringLiteral("grafikTitle"));
    title->setFont(Theme::font(16, QFont::DemiBold));
    Theme::setTextColor(title, Theme::onSurface());
    auto* period = new QLabel(chartPeriod(m_today), card);
    period->setObjectName(QStringLiteral("grafikPeriod"));
    period->setFont(Theme::font(12, QFont::Normal));
    Theme::setTextColor(period, Theme::onSurfaceVariant());
    titles->addWidget(title);
    titles->addWidget(period);
    header->addLayout(titles, 1);

    auto* legend = new QHBoxLayout();
    legend->setSpacing(14);
    for (int i = 0; i < DashboardChart::kLines; ++i) {
        const auto line = DashboardChart::Line(i);
        auto* item = new QWidget(card);
        item->setObjectName(QStringLiteral("legend") + DashboardChart::lineName(line));
        auto* itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(6);
        auto* dot = new QLabel(item);
        dot->setObjectName(QStringLiteral("legendDot"));
        dot->setFixedSize(10, 10);
        // A 10 px square with a 5 px radius, which renders as a circle in the line's colour.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                               .arg(DashboardChart::lineColor(line).name()));
        auto* text = new QLabel(DashboardChart::lineName(line), item);
        text->setObjectName(QStringLiteral("legendText"));
        text->setFont(Theme::font(12, QFont::Medium));
        Theme::setTextColor(text, Theme::onSurfaceStrong());
        itemRow->addWidget(dot);
        itemRow->addWidget(text);
        legend->addWidget(item);
    }
    header->addLayout(legend);
    column->addLayout(header);

    m_chartBody = new QStackedWidget(card);
    m_chartBody->setObjectName(QStringLiteral("grafikBody"));
    // The fixed height keeps the card from changing size when the stack switches between the chart
    // and the empty label.
    m_chartBody->setFixedHeight(200);
    m_chart = new DashboardChart(m_chartBody);
    m_chart->setAccessibleName(QStringLiteral("Grafik Bulan Ini"));
    m_chartBody->addWidget(m_chart);
    auto* empty = new QLabel(QStringLiteral("Belum ada data"), m_chartBody);
    empty->setObjectName(QStringLiteral("grafikKosong"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(Theme::font(13, QFont::Normal));
    Theme::setTextColor(empty, Theme::onSurfaceVariant());
    m_chartBody->addWidget(empty);
    column->addWidget(m_chartBody);
    return card;
}

void DashboardView::showLoading() {
    // The controller's loading flag alone decides which page shows: 0 is the spinner and 1 the
    // content.
    m_body->setCurrentIndex(controller().isLoading() ? 0 : 1);
}

void DashboardView::showFigures() {
    const DashboardController& c = controller();
    m_penjualanHariIni->setText(formatRupiah(c.penjualanHariIni()));
    m_transaksiHariIni->setText(QStringLiteral("%1 transaksi").arg(c.transaksiHariIni()));
    // This array is read by Stat index, so its order must be the card order of kStatLooks.
    const qint64 values[kStats] = {c.penjualanBulanIni(), c.labaBulanIni(), c.pengeluaranHariIni(),
                                   c.pengeluaranBulanIni()};
    for (int stat = 0; stat < kStats; ++stat)
        m_statValues[stat]->setText(formatRupiah(values[stat]));
    // Only the net-income value changes colour with its sign. For example, a labaBulanIni of -5000
    // turns it statusRed, while 0 or more turns it statusGreen; its icon stays green.
    Theme::setTextColor(m_statValues[PendapatanBersih],
                        statAccent(PendapatanBersih, c.labaBulanIni()));

    // With no days, the empty label is shown and setData is skipped, so the chart keeps its
    // previous points hidden behind the label.
    if (c.chartDays().isEmpty()) {
        m_chartBody->setCurrentIndex(1);
        return;
    }
    // The three lists go in DashboardChart::Line order: penjualan, laba, pengeluaran.
    m_chart->setData(c.chartDays(), {c.chartPenjualan(), c.chartLaba(), c.chartPengeluaran()});
    m_chartBody->setCurrentIndex(0);
}

// Writes the tile counts in kTileLooks order, as plain numbers without digit grouping.
void DashboardView::showCounts() {
    const MasterCounts& counts = controller().counts();
    const qint64 values[kTiles] = {counts.jumlahKategori, counts.jumlahProduk, counts.jumlahMember,
                                   counts.jumlahSupplier};
    for (int tile = 0; tile < kTiles; ++tile)
        m_tileCounts[tile]->setText(QString::number(values[tile]));
}
