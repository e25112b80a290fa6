/*
 * Builds the profit-and-loss report screen: a header with a PDF download button, a period row with
 * two date buttons and a reload button, a tab bar, and a stacked body holding a loading page, the
 * Laba Rugi page and the Hutang page. LaporanController owns the figures, and its signals drive
 * the view. figuresChanged runs rebuild, which refills the day model and the debt badge, rebuilds
 * the Laba Rugi page and marks the Hutang page stale. isLoadingChanged and tab changes run
 * showState, which picks the page to show and builds the Hutang page only when it comes into view.
 * Date picking and PDF export are coroutines that check a QPointer after each wait, because the
 * view can be gone by then.
 */
#include "gui/views/laporan/laporan_view.h"

#include "core/laporan/pdf_export.h"
#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/laporan/date_picker_dialog.h"
#include "gui/views/laporan/day_table_model.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/scroll_area.h"
#include "print/laba_rugi_pdf.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QUnhandledException>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <cstdlib>
#include <exception>

using Glyph = GlyphIcon::Glyph;

namespace {

// Indexes into m_body. They must match the order of addWidget in the constructor: loading at 0,
// Laba Rugi at 1, Hutang at 2. showState adds the tab index to LabaRugiPage, so tab 0 maps to page
// 1 and tab 1 to page 2.
enum BodyPage { LoadingPage, LabaRugiPage, HutangPage };

// Used both for the fixed row sections of the day table and for computing the table's fixed
// height, so the two always agree.
constexpr int kDayRowHeight = 34;

// The css string goes through Theme::css before it is applied. The object name is set only when
// one is given, so plain captions keep Qt's default empty name.
QLabel* label(const QString& text, int pixelSize, int weight, const QString& css, QWidget* parent,
              const QString& objectName = {}) {
    auto* result = new QLabel(text, parent);
    result->setFont(Theme::font(pixelSize, weight));
    result->setStyleSheet(Theme::css(css));
    if (!objectName.isEmpty())
        result->setObjectName(objectName);
    return result;
}

// Zero counts as positive and gets green.
QColor signColor(qint64 amount) {
    return amount < 0 ? Theme::statusRed() : Theme::statusGreen();
}

QString colorCss(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name());
}

QLabel* glyphLabel(Glyph glyph, const QColor& color, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    // The pixmap is rendered at the parent's device pixel ratio so it stays sharp on scaled
    // screens.
    icon->setPixmap(GlyphIcon::pixmap(glyph, color, size, parent->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// A pictogram over one or two grey lines, centred: the empty states of both tabs.
QWidget* emptyState(Glyph glyph, const QString& text, const QString& detail,
                    const QString& objectName) {
    // Created without a parent. The caller takes ownership, here by handing it to replacePage,
    // which puts it into the stacked body.
    auto* box = new QWidget();
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 48);
    column->setSpacing(8);
    column->addWidget(glyphLabel(glyph, Theme::outline(), 64, box));
    auto* main = label(text, 16, QFont::DemiBold, QStringLiteral("color: @onSurfaceVariant;"), box,
                       objectName + QStringLiteral("Text"));
    main->setAlignment(Qt::AlignCenter);
    column->addWidget(main);
    if (!detail.isEmpty()) {
        auto* sub = label(detail, 13, QFont::Normal, QStringLiteral("color: @outline;"), box,
                          objectName + QStringLiteral("Detail"));
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
    }
    // The stretch keeps the pictogram and text at the top instead of spreading them over the page
    // height.
    column->addStretch(1);
    return box;
}

// A rounded box in a soft colour with a border of its strong one.
QFrame* tintedBox(const QColor& strong, const QColor& soft, const QString& objectName) {
    auto* box = new QFrame();
    box->setObjectName(objectName);
    // The rule is scoped to this frame's object name. QLabel is itself a QFrame, so a bare QFrame
    // selector would also give every label inside a border and background.
    box->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(objectName, soft.name(), strong.name()));
    return box;
}

// One line of the statement: title with an optional subtitle, the amount at the right.
void addStatementRow(QVBoxLayout* column, QWidget* parent, const QString& key, const QString& title,
                     const QString& subtitle, const QString& amount, const QColor& amountColor,
                     bool strong) {
    // Strong rows use larger bold fonts. The title, subtitle and amount labels get object names
    // built from key, for example "labaKotorTitle".
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(label(title, strong ? 15 : 14, strong ? QFont::Bold : QFont::DemiBold,
                           QStringLiteral("color: @onSurface;"), parent,
                           key + QStringLiteral("Title")));
    if (!subtitle.isEmpty())
        texts->addWidget(label(subtitle, 12, QFont::Normal,
                               QStringLiteral("color: @onSurfaceVariant;"), parent,
                               key + QStringLiteral("Subtitle")));
    // Stretch 1 gives the text column all spare width, which pushes the amount label to the right
    // edge.
    row->addLayout(texts, 1);
    auto* value = label(amount, strong ? 16 : 14, strong ? QFont::Bold : QFont::DemiBold,
                        colorCss(amountColor), parent, key + QStringLiteral("Amount"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    column->addLayout(row);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::css(QStringLiteral("background: @outlineVariant; border: none;")));
    return line;
}

// A small card with a grey title over a bold amount. The title and amount labels are named key +
// "Title" and key + "Amount", and the card itself key + "Card".
QWidget* summaryCard(const QString& key, const QString& title, qint64 amount, const QColor& color,
                     QWidget* parent) {
    auto* card = new Card(parent);
    card->setObjectName(key + QStringLiteral("Card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(label(title, 12, QFont::DemiBold, QStringLiteral("color: @onSurfaceVariant;"),
                            card, key + QStringLiteral("Title")));
    column->addWidget(label(formatRupiah(amount), 16, QFont::Bold, colorCss(color), card,
                            key + QStringLiteral("Amount")));
    return card;
}

// setWidgetResizable makes the content follow the viewport width, so only vertical scrolling is
// needed, and the horizontal bar is switched off.
QWidget* scrolling(QWidget* content, const QString& objectName) {
    auto* scroll = new ScrollArea();
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Always shown: a bar that comes and goes as the tabs change trips Qt's accessibility code.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content gets its own object name so the background rule below matches it alone and not
    // its child widgets.
    content->setObjectName(objectName + QStringLiteral("Content"));
    content->setStyleSheet(
        Theme::css(QStringLiteral("#%1 { background: @background; }").arg(content->objectName())));
    scroll->setWidget(content);
    return scroll;
}

// The date is formatted by fmtDate first, and that text then goes through formatTanggal.
QString periodText(const QDateTime& when) {
    return formatTanggal(fmtDate(when));
}

} // namespace

// The order matters here: rebuild and showState use m_dayModel, m_tabs and m_body, so all of them
// are created before the connections and before the first rebuild. buildPeriodRow relies on
// m_controller, which the initialiser list has already made.
LaporanView::LaporanView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry),
      m_controller(std::make_unique<LaporanController>(registry)) {
    setObjectName(QStringLiteral("laporanView"));
    m_dayModel = new DayTableModel(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(buildPeriodRow());

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("laporanTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Tab laporan"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QStringLiteral("Laba Rugi"));
    m_tabs->addTab(QStringLiteral("Hutang Supplier"));
    m_tabs->setStyleSheet(Theme::css(QStringLiteral(
        "QTabBar::tab { padding: 9px 18px; margin-right: 4px; color: @onSurfaceVariant;"
        " background: transparent; border: none; border-bottom: 3px solid transparent;"
        " font-weight: 600; }"
        "QTabBar::tab:selected { color: @seed; border-bottom: 3px solid @seed; }"
        "QTabBar::tab:hover { background: @seedTint; }")));
    column->addWidget(m_tabs);

    // Three pages are added in BodyPage order. The two empty widgets are placeholders that
    // replacePage swaps for real content.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("laporanBody"));
    auto* loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("laporanLoading"));
    auto* spinner = new BusySpinner(36, loading);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    (new QVBoxLayout(loading))->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    // The placeholders give replacePage an old widget to remove the first time each page is built.
    m_body->addWidget(new QWidget(m_body));
    m_body->addWidget(new QWidget(m_body));
    column->addWidget(m_body, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &LaporanView::showState);
    connect(m_controller.get(), &LaporanController::isLoadingChanged, this,
            &LaporanView::showState);
    connect(m_controller.get(), &LaporanController::figuresChanged, this, &LaporanView::rebuild);
    connect(m_controller.get(), &LaporanController::startDateChanged, this,
            &LaporanView::showPeriod);
    connect(m_controller.get(), &LaporanController::endDateChanged, this, &LaporanView::showPeriod);

    // rebuild fills the pages from whatever the controller holds now and selects a page before
    // loadData starts fetching.
    rebuild();
    m_controller->loadData();
}

LaporanView::~LaporanView() = default;

QWidget* LaporanView::buildHeader() {
    auto* header =
        new PageHeader(Glyph::BarChart, QStringLiteral("Laporan Laba Rugi"),
                       QStringLiteral("HPP akurat · Hutang supplier · Laba bersih"), this);
    m_download = new QPushButton(GlyphIcon::icon(Glyph::Download, Qt::white, 20),
                                 QStringLiteral("Download PDF"));
    m_download->setObjectName(QStringLiteral("downloadPdfButton"));
    m_download->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(m_download);
    header->addTrailingWidget(m_download);
    // The click emits only when there are figures and day rows. downloadPdf checks the same
    // conditions again, because the signal can be emitted from elsewhere.
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_controller->labaRugi() && !m_controller->dailyRows().isEmpty())
            emit downloadPdfRequested();
    });
    // The signal is the only path into downloadPdf here, so emitting downloadPdfRequested from
    // anywhere starts an export. The returned task is not kept.
    connect(this, &LaporanView::downloadPdfRequested, this, [this] { downloadPdf(); });
    return header;
}

QWidget* LaporanView::buildPeriodRow() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("periodeCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    // Builds a caption over a date button, appends the pair to row and returns the button. It
    // captures card and row by reference, so it is valid only while this function runs.
    auto field = [&](const QString& title, const QString& name) {
        auto* fieldColumn = new QVBoxLayout();
        fieldColumn->setSpacing(4);
        fieldColumn->addWidget(
            label(title, 12, QFont::DemiBold, QStringLiteral("color: @onSurfaceVariant;"), card));
        auto* button = new QPushButton(card);
        button->setObjectName(name);
        button->setAccessibleName(title);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(150);
        button->setStyleSheet(Theme::css(QStringLiteral(
            "QPushButton { text-align: left; padding: 8px 12px; background: @surface;"
            " border: 1px solid @outlineVariant; border-radius: 8px; color: @onSurface; }"
            "QPushButton:hover { border-color: @seed; }"
            "QPushButton:focus { border: 2px solid @seed; }")));
        fieldColumn->addWidget(button);
        row->addLayout(fieldColumn);
        return button;
    };
    m_dari = field(QStringLiteral("Dari"), QStringLiteral("dariField"));
    auto* dash =
        label(QStringLiteral("—"), 16, QFont::Normal, QStringLiteral("color: @onSurfaceVariant;"),
              card, QStringLiteral("periodeDash"));
    // Level with the middle of the fields, not with their labels.
    dash->setContentsMargins(0, 0, 0, 9);
    // Bottom alignment combined with the dash's 9 px bottom margin lines it up with the buttons.
    row->addWidget(dash, 0, Qt::AlignBottom);
    m_sampai = field(QStringLiteral("Sampai"), QStringLiteral("sampaiField"));
    row->addStretch(1);
    auto* tampilkan = new QPushButton(GlyphIcon::icon(Glyph::Refresh, Qt::white, 18),
                                      QStringLiteral("Tampilkan"), card);
    tampilkan->setObjectName(QStringLiteral("tampilkanButton"));
    tampilkan->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tampilkan);
    row->addWidget(tampilkan, 0, Qt::AlignBottom);

    connect(m_dari, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_sampai, &QPushButton::clicked, this, [this] { pickDate(false); });
    connect(tampilkan, &QPushButton::clicked, this, [this] { m_controller->loadData(); });
    // Fills the button texts now, because the startDateChanged and endDateChanged connections only
    // update them on later changes.
    showPeriod();
    return card;
}

void LaporanView::showPeriod() {
    m_dari->setText(periodText(m_controller->startDate()));
    m_sampai->setText(periodText(m_controller->endDate()));
}

// Reads the current date of the chosen end and today's date from Clock, then waits for the dialog
// without blocking. The button texts update through the controller's date signals, not here.
QCoro::Task<void> LaporanView::pickDate(bool start) {
    QPointer<LaporanView> self(this);
    const QDate current = (start ? m_controller->startDate() : m_controller->endDate()).date();
    const QDate today = m_registry.get<Clock>().now().date();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, current, today);
    // After the await the view may have been destroyed, so m_controller is touched only if self is
    // still alive. A cancelled dialog (nullopt) changes nothing.
    if (!self || !picked)
        co_return;
    if (start)
        co_await m_controller->setStartDate(*picked);
    else
        co_await m_controller->setEndDate(*picked);
}

void LaporanView::showState() {
    // Example: not loading with tab 1 selected gives 1 + 1 = HutangPage. While loading, the
    // spinner page shows whatever tab is selected.
    const int page =
        m_controller->isLoading() ? LoadingPage : LabaRugiPage + m_tabs->currentIndex();
    // A shop with many unpaid purchases makes a long page: it is built when it is looked at.
    if (page == HutangPage && m_hutangStale) {
        // The flag is cleared before building, so later tab switches reuse the page until rebuild
        // marks it stale again.
        m_hutangStale = false;
        replacePage(HutangPage, buildHutang());
    }
    m_body->setCurrentIndex(page);
}

void LaporanView::replacePage(int index, QWidget* content) {
    // The new widget is inserted at index first, which moves the old one to index + 1, and the old
    // one is then removed. Deletion is deferred so a widget on the old page whose signal led here
    // is not destroyed while its handler is still running. Callers set the current index
    // afterwards.
    QWidget* old = m_body->widget(index);
    m_body->insertWidget(index, content);
    m_body->removeWidget(old);
    old->deleteLater();
}

void LaporanView::showDownloadState() {
    // Disabled while an export runs or when there are no day rows. The label says so while the PDF
    // is being built.
    m_download->setEnabled(!m_exporting && !m_controller->dailyRows().isEmpty());
    m_download->setText(m_exporting ? QStringLiteral("Membuat PDF...")
                                    : QStringLiteral("Download PDF"));
}

namespace {
// Unwraps QUnhandledException, which is how QtConcurrent carries exceptions that are not
// QException, and recurses into the exception it holds. A std::exception gives its what() text.
// Anything else, or a wrapper with nothing inside, falls through to the generic message.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            return failureText(wrapped.exception());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("PDF tidak dapat dibuat");
}
} // namespace

QCoro::Task<void> LaporanView::downloadPdf() {
    const LaporanController& figures = *m_controller;
    // Refuses a second export while one is running, and repeats the button's guards because
    // downloadPdfRequested can be emitted without a click.
    if (m_exporting || !figures.labaRugi() || figures.dailyRows().isEmpty())
        co_return;
    // Everything the PDF needs is gathered into input before the first await and then moved into
    // the background build.
    LabaRugiPdfInput input;
    input.labaRugi = *figures.labaRugi();
    input.dailyRows = figures.dailyRows();
    input.hutangList = figures.hutangList();
    input.startDate = figures.startDate().date();
    input.endDate = figures.endDate().date();
    input.printDate = m_registry.get<Clock>().now().date();
    const StoreIdentity store = storeIdentity(m_registry);
    input.storeName = store.name;
    input.storeAddress = store.address;
    const QString fileName = labaRugiPdfFileName(input.startDate, input.endDate);

    // Set before the await so the button is disabled and relabelled for the whole build.
    m_exporting = true;
    showDownloadState();
    QPointer<LaporanView> self(this);
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        // The failure is stored instead of handled inside the catch, so that self is checked
        // before any member or service is used.
        bytes = co_await buildLabaRugiPdfInBackground(std::move(input));
    } catch (...) {
        failure = std::current_exception();
    }
    // If the view was destroyed during the build, it returns at once and neither the bytes nor the
    // failure is reported.
    if (!self)
        co_return;
    m_exporting = false;
    showDownloadState();
    Notifier& notifier = m_registry.get<Notifier>();
    if (failure) {
        notifier.showTitled(Notifier::Kind::Error, QStringLiteral("Gagal Simpan PDF"),
                            failureText(failure), 0);
        co_return;
    }
    // m_saveFolders, when set, overrides the folders otherwise derived from the system
    // environment.
    savePdfToFile(
        notifier, bytes, fileName,
        m_saveFolders.value_or(UserFolders::of(QProcessEnvironment::systemEnvironment())));
}

void LaporanView::rebuild() {
    // With no figures the totals are default-built. The table shows nothing either way, because an
    // empty daily list yields a row count of 0.
    const LabaRugiData totals = m_controller->labaRugi().value_or(LabaRugiData{});
    m_dayModel->setRows(m_controller->dailyRows(), totals);
    showDownloadState();

    const qsizetype debts = m_controller->hutangList().size();
    // The old badge is detached from the tab before its deferred deletion, so the tab bar never
    // keeps a pointer to a widget that is about to go away.
    if (QWidget* old = m_tabs->tabButton(1, QTabBar::RightSide)) {
        m_tabs->setTabButton(1, QTabBar::RightSide, nullptr);
        old->deleteLater();
    }
    // A badge appears only when there is at least one debt. Example: 3 debts show "3" with the
    // accessible name "3 hutang".
    if (debts > 0) {
        auto* badge = new BadgeLabel(QString::number(debts), Qt::white, Theme::statusRed());
        badge->setObjectName(QStringLiteral("hutangBadge"));
        badge->setAccessibleName(QStringLiteral("%1 hutang").arg(debts));
        m_tabs->setTabButton(1, QTabBar::RightSide, badge);
    }

    // The Laba Rugi page is rebuilt on every change. The Hutang page is only marked stale here and
    // is rebuilt by showState when it is next shown, which can be at once if its tab is the
    // current one.
    replacePage(LabaRugiPage, buildLabaRugi());
    m_hutangStale = true;
    showState();
}

QWidget* LaporanView::buildLabaRugi() {
    // Without figures the whole tab becomes an empty state, including the summaries and the day
    // table.
    if (!m_controller->labaRugi())
        return emptyState(Glyph::BarChart, QStringLiteral("Tidak ada data pada periode ini"), {},
                          QStringLiteral("labaRugiNone"));
    const LabaRugiData& data = *m_controller->labaRugi();
    // Short names for the four totals and the two profit figures used in the result box, the
    // statement and the summary cards.
    const qint64 p = data.totalPenjualan;
    const qint64 h = data.totalHpp;
    const qint64 x = data.totalPengeluaran;
    const qint64 n = data.labaBersih();
    const qint64 g = data.labaKotor();

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 12, 16);
    column->setSpacing(14);

    // The result: profit in green, loss in red, the amount without its sign either way.
    const bool untung = n >= 0;
    QFrame* hasil = tintedBox(untung ? Theme::statusGreen() : Theme::statusRed(),
                              untung ? Theme::statusGreenLight() : Theme::statusRedLight(),
                              QStringLiteral("hasilCard"));
    auto* hasilRow = new QHBoxLayout(hasil);
    hasilRow->setContentsMargins(20, 16, 20, 16);
    hasilRow->setSpacing(14);
    const QColor strong = untung ? Theme::statusGreen() : Theme::statusRed();
    hasilRow->addWidget(
        glyphLabel(untung ? Glyph::CheckCircle : Glyph::Warning, strong, 36, hasil));
    auto* hasilTexts = new QVBoxLayout();
    hasilTexts->setSpacing(2);
    hasilTexts->addWidget(
        label(untung ? QStringLiteral("UNTUNG BERSIH") : QStringLiteral("RUGI BERSIH"), 13,
              QFont::Bold, colorCss(strong), hasil, QStringLiteral("hasilLabel")));
    hasilTexts->addWidget(label(formatRupiah(std::llabs(n)), 26, QFont::Bold, colorCss(strong),
                                hasil, QStringLiteral("hasilAmount")));
    hasilTexts->addWidget(label(QStringLiteral("%1 transaksi penjualan").arg(data.totalTransaksi),
                                13, QFont::Normal, QStringLiteral("color: @onSurfaceStrong;"),
                                hasil, QStringLiteral("hasilTransaksi")));
    hasilRow->addLayout(hasilTexts, 1);
    column->addWidget(hasil);

    auto* statement = new Card(content);
    statement->setObjectName(QStringLiteral("statementCard"));
    auto* lines = new QVBoxLayout(statement);
    lines->setContentsMargins(20, 16, 20, 16);
    lines->setSpacing(12);
    const QColor plain = Theme::onSurface();
    addStatementRow(
        lines, statement, QStringLiteral("penjualanBersih"), QStringLiteral("Penjualan Bersih"),
        QStringLiteral("Omzet setelah diskon, exclude return"), formatRupiah(p), plain, false);
    addStatementRow(lines, statement, QStringLiteral("hpp"),
                    QStringLiteral("HPP (Modal Barang Terjual)"),
                    QStringLiteral("Harga Beli × Jumlah per produk yang terjual"),
                    QStringLiteral("- ") + formatRupiah(h), Theme::statusRed(), false);
    lines->addWidget(divider(statement));
    addStatementRow(lines, statement, QStringLiteral("labaKotor"), QStringLiteral("LABA KOTOR"), {},
                    formatRupiah(g), signColor(g), true);
    addStatementRow(lines, statement, QStringLiteral("pengeluaran"),
                    QStringLiteral("Pengeluaran Operasional"),
                    QStringLiteral("Listrik, gaji, sewa, transport, dll"),
                    QStringLiteral("- ") + formatRupiah(x), Theme::statusRed(), false);
    lines->addWidget(divider(statement));
    addStatementRow(lines, statement, QStringLiteral("labaBersih"), QStringLiteral("LABA BERSIH"),
                    QStringLiteral("Penjualan - HPP - Pengeluaran"), formatRupiah(n), signColor(n),
                    true);
    column->addWidget(statement);

    // The warning box appears only when the debt total is at least 1.
    if (data.totalHutang >= 1) {
        QFrame* warning = tintedBox(Theme::statusOrange(), Theme::statusOrangeLight(),
                                    QStringLiteral("hutangWarning"));
        auto* row = new QHBoxLayout(warning);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(glyphLabel(Glyph::Warning, Theme::statusOrange(), 26, warning));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(label(QStringLiteral("Ada Hutang Supplier Belum Dibayar"), 14, QFont::Bold,
                               colorCss(Theme::statusOrange()), warning,
                               QStringLiteral("hutangWarningTitle")));
        texts->addWidget(label(QStringLiteral("Total hutang: ") + formatRupiah(data.totalHutang) +
                                   QStringLiteral(" — lihat tab Hutang Supplier"),
                               13, QFont::Normal, QStringLiteral("color: @onSurfaceStrong;"),
                               warning, QStringLiteral("hutangWarningText")));
        row->addLayout(texts, 1);
        column->addWidget(warning);
    }

    auto* summaries = new QHBoxLayout();
    summaries->setSpacing(12);
    summaries->addWidget(summaryCard(QStringLiteral("summaryPenjualan"),
                                     QStringLiteral("Penjualan"), p, Theme::seed(), content));
    summaries->addWidget(summaryCard(QStringLiteral("summaryHpp"), QStringLiteral("HPP"), h,
                                     Theme::statusOrange(), content));
    summaries->addWidget(summaryCard(QStringLiteral("summaryPengeluaran"),
                                     QStringLiteral("Pengeluaran"), x, Theme::statusRed(),
                                     content));
    summaries->addWidget(summaryCard(QStringLiteral("summaryLabaBersih"),
                                     QStringLiteral("Laba Bersih"), n, signColor(n), content));
    column->addLayout(summaries);

    column->addWidget(label(QStringLiteral("Detail Per Hari"), 16, QFont::Bold,
                            QStringLiteral("color: @onSurface;"), content,
                            QStringLiteral("detailHeading")));
    if (m_controller->dailyRows().isEmpty()) {
        auto* none = label(QStringLiteral("Tidak ada data"), 14, QFont::Normal,
                           QStringLiteral("color: @onSurfaceVariant;"), content,
                           QStringLiteral("dailyEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(60);
        column->addWidget(none);
    } else {
        // The page scrolls, not the table: it is as tall as its rows, which it paints only
        // where they are in view.
        auto* table = new QTableView(content);
        table->setObjectName(QStringLiteral("dailyTable"));
        table->setAccessibleName(QStringLiteral("Detail Per Hari"));
        table->setModel(m_dayModel);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->verticalHeader()->hide();
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(kDayRowHeight);
        QHeaderView* header = table->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Stretch);
        // Every column stretches to share the width except No, which is fixed at 56 px.
        header->setSectionResizeMode(DayTableModel::No, QHeaderView::Fixed);
        header->resizeSection(DayTableModel::No, 56);
        header->setHighlightSections(false);
        table->setStyleSheet(Theme::css(QStringLiteral(
            "QTableView { background: @surface; border: 1px solid @outlineVariant;"
            " border-radius: 12px; }"
            "QTableView::item { padding: 0 10px; }"
            "QHeaderView::section { background: @seedContainer; color: @onSurfaceStrong;"
            " font-weight: 700; padding: 8px 10px; border: none; }")));
        // The height fits every row with no inner scrolling: header height + rows × 34 + two frame
        // edges. For example, 30 days make 31 rows with TOTAL, so 1054 px of rows. This works
        // because rebuild filled m_dayModel before building this page.
        table->setFixedHeight(header->sizeHint().height() + m_dayModel->rowCount() * kDayRowHeight +
                              2 * table->frameWidth());
        column->addWidget(table);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("labaRugiScroll"));
}

QString LaporanView::namaSupplier(const HutangRow& hutang) {
    // With no supplier name, the purchase id stands in: id 17 gives "Supplier #17".
    return hutang.namaSupplier.value_or(QStringLiteral("Supplier #%1").arg(hutang.idPembelian));
}

QWidget* LaporanView::buildHutang() {
    const QList<HutangRow>& debts = m_controller->hutangList();
    if (debts.isEmpty())
        return emptyState(Glyph::CheckCircle, QStringLiteral("Tidak ada hutang supplier"),
                          QStringLiteral("Semua pembelian sudah lunas"),
                          QStringLiteral("hutangEmpty"));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 12, 16);
    column->setSpacing(10);

    // The total comes from the figures' totalHutang, not from summing the cards below, and is 0
    // when there are no figures.
    const qint64 total = m_controller->labaRugi() ? m_controller->labaRugi()->totalHutang : 0;
    QFrame* totalBox =
        tintedBox(Theme::statusRed(), Theme::statusRedLight(), QStringLiteral("totalHutangBox"));
    auto* totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(20, 14, 20, 14);
    totalColumn->setSpacing(4);
    totalColumn->addWidget(label(QStringLiteral("Total Hutang Belum Dibayar"), 13, QFont::DemiBold,
                                 colorCss(Theme::statusRed()), totalBox,
                                 QStringLiteral("totalHutangTitle")));
    totalColumn->addWidget(label(formatRupiah(total), 24, QFont::Bold, colorCss(Theme::statusRed()),
                                 totalBox, QStringLiteral("totalHutangAmount")));
    column->addWidget(totalBox);

    for (const HutangRow& hutang : debts) {
        auto* card = new Card(content);
        card->setObjectName(QStringLiteral("hutangCard"));
        // Each card carries its purchase id as a dynamic property, so a card can be matched to its
        // purchase from outside.
        card->setProperty("idPembelian", hutang.idPembelian);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(glyphLabel(Glyph::Truck, Theme::statusOrange(), 24, card));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(label(namaSupplier(hutang), 15, QFont::DemiBold,
                               QStringLiteral("color: @onSurface;"), card,
                               QStringLiteral("hutangSupplier")));
        texts->addWidget(label(
            QStringLiteral("Pembelian #%1 · %2").arg(hutang.idPembelian).arg(hutang.tanggal()), 12,
            QFont::Normal, QStringLiteral("color: @onSurfaceVariant;"), card,
            QStringLiteral("hutangDetail")));
        row->addLayout(texts, 1);
        // A purchase with no total shows as 0, both here and in the confirmation text.
        auto* amount = label(formatRupiah(hutang.totalHarga.value_or(0)), 15, QFont::Bold,
                             colorCss(Theme::statusRed()), card, QStringLiteral("hutangAmount"));
        row->addWidget(amount);
        auto* lunas = new QPushButton(GlyphIcon::icon(Glyph::Check, Theme::statusGreen(), 18),
                                      QStringLiteral("Tandai Lunas"), card);
        lunas->setObjectName(QStringLiteral("tandaiLunasButton"));
        lunas->setCursor(Qt::PointingHandCursor);
        lunas->setStyleSheet(Theme::css(QStringLiteral(
            "QPushButton { color: @statusGreen; background: @statusGreenLight; border: none;"
            " border-radius: 8px; padding: 7px 12px; font-weight: 600; }"
            "QPushButton:hover { background: #d3ecdd; }"
            "QPushButton:focus { border: 2px solid @statusGreen; }")));
        row->addWidget(lunas);
        // The row is captured by value, so the handler keeps its data even after the page that
        // built it is replaced.
        connect(lunas, &QPushButton::clicked, this, [this, hutang] { confirmLunas(hutang); });
        column->addWidget(card);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("hutangScroll"));
}

void LaporanView::confirmLunas(const HutangRow& hutang) {
    // The confirm action captures only the id and this. On confirmation it asks the controller to
    // settle that purchase.
    const qint64 id = hutang.idPembelian;
    ConfirmDialog::ask(this, QStringLiteral("tandaiLunasDialog"), QStringLiteral("Tandai Lunas?"),
                       QStringLiteral("Hutang ke %1 sebesar %2 akan ditandai lunas.")
                           .arg(namaSupplier(hutang), formatRupiah(hutang.totalHarga.value_or(0))),
                       QStringLiteral("Lunas"), [this, id] { m_controller->lunaskan(id); });
}
