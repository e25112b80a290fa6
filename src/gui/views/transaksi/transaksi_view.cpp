/*
 * Runs the till screen: a header with the draft buttons, a search row with a camera button, a
 * floating suggestion list over the cart table, and the payment panel on the right. Product,
 * member and sale controllers are taken from the registry and taken again on a queued call
 * whenever one is destroyed; the cart, the suggestions and the frozen state are redrawn from their
 * signals. Typed text is trimmed and lowered into m_query, and suggestions follow after a pause;
 * Enter or a camera scan submits the raw text to the sale controller. Each dialog deletes itself
 * on close and returns the focus to the search field, so the next barcode lands there.
 */
#include "gui/views/transaksi/transaksi_view.h"

#include "core/controllers/member_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/controller_lease.h"
#include "gui/views/transaksi/jumlah_dialog.h"
#include "gui/views/transaksi/keranjang_table.h"
#include "gui/views/transaksi/muat_draft_dialog.h"
#include "gui/views/transaksi/saran_produk_list.h"
#include "gui/views/transaksi/simpan_draft_dialog.h"
#include "gui/views/transaksi/transaksi_berhasil_dialog.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/camera_scanner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/search_field.h"
#include "gui/widgets/toast_widget.h"
#include "print/nota_printer.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TransaksiView::TransaksiView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry) {
    setObjectName(QStringLiteral("transaksiView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(QStringLiteral("#transaksiView { background: @background; }")));

    // Focus leaving the search field starts this timer and a tap on a row stops it. At timeout a
    // tap still in progress keeps the list, because releasing that tap is what picks the product.
    m_hideSuggestions.setSingleShot(true);
    m_hideSuggestions.setInterval(kHideSuggestionsMs);
    connect(&m_hideSuggestions, &QTimer::timeout, this, [this] {
        if (m_saran->isTapping())
            return;
        m_suggestionsShown = false;
        refreshSuggestions();
    });

    // Typing restarts this single-shot timer, so suggestions are looked up once the keys pause,
    // not on every character.
    m_suggestionPause.setSingleShot(true);
    m_suggestionPause.setInterval(kSuggestionPauseMs);
    connect(&m_suggestionPause, &QTimer::timeout, this, &TransaksiView::refreshSuggestions);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The 65/35 stretch only applies until the first resize; resizeEvent then fixes the panel's
    // width and the left area takes the rest.
    body->addWidget(buildLeftArea(), 65);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("panelDivider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(Theme::css(QStringLiteral("background: @outlineVariant;")));
    body->addWidget(divider);
    m_payment = new PaymentPanel(m_registry, this);
    body->addWidget(m_payment, 35);
    column->addLayout(body, 1);

    // The controllers are taken only after the payment panel exists, because acquireControllers
    // hands the member and sale controllers to it.
    acquireControllers();
    m_payment->followController();
    refreshCart();
    m_search->setFocus();
}

TransaksiView::~TransaksiView() = default;

// --- Controllers ----------------------------------------------------------------------------

template <class T> T* TransaksiView::acquire(const std::function<std::unique_ptr<T>()>& make) {
    // Outside a layout the controllers stay registered after the screen goes, so the cart
    // survives a rebuilt screen there too.
    bool owned = false;
    // The owned flag is filled in by acquireController and not read here; the view's parent widget
    // is passed as the context for the lease.
    return &acquireController<T>(m_registry, parentWidget(), &owned, make);
}

void TransaksiView::acquireControllers() {
    // Clearing the flag first lets a controller destroyed after this call schedule one more pass.
    m_reacquirePending = false;
    // Another page may have registered a controller for its own visit and release it when it
    // goes; the till then takes a new one.
    const auto reacquireLater = [this] {
        if (m_reacquirePending)
            return;
        m_reacquirePending = true;
        QTimer::singleShot(0, this, &TransaksiView::acquireControllers);
    };

    // Each block runs only while its pointer is empty, so a repeated call keeps the controllers
    // still held and does not connect their signals twice.
    if (!m_produk) {
        // A whole catalogue is read on the thread pool: the till paints at once and takes scans
        // meanwhile (TransaksiController finds a code in the database until the list is in).
        ServiceRegistry* registry = &m_registry;
        auto* produk = acquire<ProdukController>([registry] {
            return std::make_unique<ProdukController>(*registry, nullptr,
                                                      ProdukController::FirstLoad::InBackground);
        });
        m_produk = produk;
        // A controller already holding a list, as one kept from an earlier visit, is not read
        // again.
        if (!produk->isListReady())
            produk->loadProduk();
        connect(produk, &ProdukController::produkListChanged, this,
                &TransaksiView::refreshSuggestions);
        connect(produk, &ProdukController::stokChanged, this, &TransaksiView::refreshSuggestions);
        connect(produk, &ProdukController::isLoadingChanged, this,
                &TransaksiView::refreshListLoading);
        connect(produk, &QObject::destroyed, this, reacquireLater);
        // Called once by hand, since a load already under way when the controller is taken emits
        // no isLoadingChanged for this view.
        refreshListLoading();
    }
    if (!m_member) {
        auto* member = acquire<MemberController>();
        m_member = member;
        // A fetch is started only when no list is held and none is on its way, so two pages taking
        // the same controller do not both fetch. A store with no members fetches again on each
        // acquisition.
        if (member->memberList().isEmpty() && !member->isLoading())
            member->fetchMember();
        connect(member, &QObject::destroyed, this, reacquireLater);
        m_payment->setMemberController(member);
    }
    if (!m_transaksi) {
        auto* transaksi = acquire<TransaksiController>();
        m_transaksi = transaksi;
        connect(transaksi, &TransaksiController::cartChanged, this, &TransaksiView::refreshCart);
        connect(transaksi, &TransaksiController::isProcessingChanged, this,
                &TransaksiView::refreshProcessing);
        connect(transaksi, &TransaksiController::transaksiBerhasil, this,
                &TransaksiView::showBerhasil);
        connect(transaksi, &QObject::destroyed, this, reacquireLater);
        // A cart kept in a controller from an earlier screen is shown at once rather than on its
        // next change.
        refreshCart();
        m_payment->setTransaksiController(transaksi);
    }
}

// --- Layout ---------------------------------------------------------------------------------

QWidget* TransaksiView::buildHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("kasirHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(Theme::css(QStringLiteral(
        "#kasirHeader { background: white; border-bottom: 1px solid #E3E7ED; }"
        "#kasirHeader QPushButton { border: none; background: transparent; color: @seed; "
        "padding: 8px 14px; border-radius: 8px; font-weight: 600; }"
        "#kasirHeader QPushButton:hover { background: @seedTint; }"
        "#kasirHeader QPushButton:pressed { background: @seedTintPressed; }")));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(12);

    auto* tile = new QLabel(header);
    tile->setObjectName(QStringLiteral("kasirIcon"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(
        Theme::namedIcon(QStringLiteral("point_of_sale"), Theme::seed(), 24).pixmap(24, 24));
    tile->setStyleSheet(
        Theme::css(QStringLiteral("background: @seedContainer; border-radius: 10px;")));
    row->addWidget(tile);
    auto* title = new QLabel(QStringLiteral("Kasir POS"), header);
    title->setObjectName(QStringLiteral("kasirTitle"));
    title->setFont(Theme::font(20, QFont::Bold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    row->addWidget(title);
    row->addStretch(1);

    auto* simpan =
        new QPushButton(Theme::namedIcon(QStringLiteral("bookmark_add"), Theme::seed(), 20),
                        QStringLiteral("Simpan Draft"), header);
    simpan->setObjectName(QStringLiteral("simpanDraftButton"));
    // The header buttons never take the focus, so a click leaves it in the search field for the
    // reader. refreshProcessing finds these two buttons by their object names, so renaming them
    // stops them being frozen during payment.
    simpan->setFocusPolicy(Qt::NoFocus);
    simpan->setCursor(Qt::PointingHandCursor);
    auto* muat = new QPushButton(Theme::namedIcon(QStringLiteral("bookmark"), Theme::seed(), 20),
                                 QStringLiteral("Muat Draft"), header);
    muat->setObjectName(QStringLiteral("muatDraftButton"));
    muat->setFocusPolicy(Qt::NoFocus);
    muat->setCursor(Qt::PointingHandCursor);
    row->addWidget(simpan);
    row->addWidget(muat);

    connect(simpan, &QPushButton::clicked, this, &TransaksiView::simpanDraft);
    connect(muat, &QPushButton::clicked, this, &TransaksiView::muatDraft);
    return header;
}

QWidget* TransaksiView::buildLeftArea() {
    m_leftArea = new QWidget(this);
    m_leftArea->setObjectName(QStringLiteral("kasirLeftArea"));
    m_leftArea->setMinimumWidth(360);
    auto* column = new QVBoxLayout(m_leftArea);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(buildSearchRow(m_leftArea));
    column->addWidget(buildListLoading(m_leftArea));

    auto* card = new Card(m_leftArea);
    card->setObjectName(QStringLiteral("cartCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_keranjang = new KeranjangTable(card);
    cardLayout->addWidget(m_keranjang);
    column->addWidget(card, 1);

    // Floats over the top of the cart; placed by placeSuggestions.
    m_saran = new SaranProdukList(m_leftArea);
    m_saran->hide();
    m_leftArea->installEventFilter(this);

    // A press on a row cancels a pending hide, since the focus-out that started it may come from
    // the tap itself.
    connect(m_saran, &SaranProdukList::tapStarted, &m_hideSuggestions, &QTimer::stop);
    connect(m_saran, &SaranProdukList::chosen, this, &TransaksiView::chooseSaran);
    // Finds the cart line of the product and asks for one fewer; a product with no line in the
    // cart is ignored.
    connect(m_keranjang, &KeranjangTable::kurangRequested, this, [this](const Produk& produk) {
        if (!m_transaksi)
            return;
        for (const CartItem& line : m_transaksi->cart()) {
            if (line.isSameProduk(produk)) {
                m_transaksi->ubahJumlah(produk, line.jumlah - 1);
                return;
            }
        }
    });
    connect(m_keranjang, &KeranjangTable::tambahRequested, this, [this](const Produk& produk) {
        if (m_transaksi)
            m_transaksi->addToCart(produk);
    });
    connect(m_keranjang, &KeranjangTable::hapusRequested, this, [this](const Produk& produk) {
        if (m_transaksi)
            m_transaksi->removeFromCart(produk);
    });
    connect(m_keranjang, &KeranjangTable::jumlahRequested, this, &TransaksiView::askJumlah);
    connect(m_keranjang, &KeranjangTable::kosongkanRequested, this, &TransaksiView::askKosongkan);
    return m_leftArea;
}

QWidget* TransaksiView::buildSearchRow(QWidget* parent) {
    m_searchRow = new QWidget(parent);
    m_searchRow->setObjectName(QStringLiteral("searchRow"));
    auto* row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* search = new SearchField(QStringLiteral("Scan barcode atau cari produk..."), m_searchRow);
    m_search = search;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFont(Theme::font(15, QFont::Normal));
    m_search->setMinimumHeight(46);
    // The next barcode is read into this field; a toast over it would hide what was read.
    ToastWidget::keepInSight(m_search);
    m_clearSearch = search->clearAction();
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);

    m_camera = new QToolButton(m_searchRow);
    m_camera->setObjectName(QStringLiteral("cameraButton"));
    const QString scanKameraText = QStringLiteral("Scan Kamera");
    m_camera->setToolTip(scanKameraText);
    m_camera->setAccessibleName(scanKameraText);
    m_camera->setIcon(Theme::namedIcon(QStringLiteral("photo_camera"), Qt::white, 22));
    m_camera->setIconSize(QSize(22, 22));
    m_camera->setFixedSize(46, 46);
    m_camera->setFocusPolicy(Qt::NoFocus);
    m_camera->setCursor(Qt::PointingHandCursor);
    m_camera->setStyleSheet(Theme::css(
        QStringLiteral("QToolButton { background: @seed; border: none; border-radius: 8px; }"
                       "QToolButton:hover { background: @hover; }")
            .replace(QStringLiteral("@hover"), Theme::seedHover().name())));
    row->addWidget(m_camera);

    connect(m_search, &QLineEdit::textChanged, this, &TransaksiView::onSearchTextChanged);
    // Enter submits the field's text as typed, not the trimmed and lowered m_query.
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { submitPencarian(m_search->text()); });
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        m_search->clear();
        // The change of text already emptied the query; an empty field still hides the list.
        m_query.clear();
        m_suggestionsShown = false;
        m_clearSearch->setVisible(false);
        refreshSuggestions();
        focusSearch();
    });
    connect(m_camera, &QToolButton::clicked, this, [this] { scanKamera(); });
    return m_searchRow;
}

QWidget* TransaksiView::buildListLoading(QWidget* parent) {
    m_listLoading = new QWidget(parent);
    m_listLoading->setObjectName(QStringLiteral("listLoading"));
    auto* row = new QHBoxLayout(m_listLoading);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    auto* spinner = new BusySpinner(16, m_listLoading);
    row->addWidget(spinner);
    auto* label = new QLabel(QStringLiteral("Memuat daftar produk..."), m_listLoading);
    label->setObjectName(QStringLiteral("listLoadingLabel"));
    label->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    row->addWidget(label);
    row->addStretch(1);
    m_listLoading->hide();
    return m_listLoading;
}

// Shown only while no list has arrived yet and a load is running; with no product controller it
// stays hidden.
void TransaksiView::refreshListLoading() {
    // Only the first load is shown: a reload keeps the old list in use meanwhile.
    m_listLoading->setVisible(m_produk && !m_produk->isListReady() && m_produk->isLoading());
}

void TransaksiView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A third of the till, but never so narrow that the total or the quick amounts are cut (the
    // smallest window); the cart gives way instead.
    m_payment->setFixedWidth(std::max(qRound(width() * 0.35), m_payment->minimumContentWidth()));
}

void TransaksiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show does this; a later show, as on returning to the page, leaves the focus
    // and the lookup index as they are.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        // The window may only become active after it is shown.
        QTimer::singleShot(0, this, &TransaksiView::focusSearch);
        // Once the till is on screen, the index of the codes is made before the first scan.
        QTimer::singleShot(0, this, [this] {
            if (m_transaksi)
                m_transaksi->prepareLookup();
        });
    }
}

// Watches the search field for losing the focus and the left area for resizes; every event is
// passed on to the base filter, so neither widget loses it.
bool TransaksiView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search) {
        // A focus-out during a tap on a row starts no hide, so the list stays until the release
        // chooses the product.
        if (event->type() == QEvent::FocusOut && !m_saran->isTapping())
            m_hideSuggestions.start();
    } else if (watched == m_leftArea) {
        if (event->type() == QEvent::Resize)
            placeSuggestions();
    }
    return QWidget::eventFilter(watched, event);
}

// --- Search and suggestions -----------------------------------------------------------------

void TransaksiView::focusSearch() {
    m_search->setFocus(Qt::OtherFocusReason);
}

void TransaksiView::onSearchTextChanged(const QString& text) {
    // "  Susu " becomes "susu"; m_query is the lowered, trimmed text the suggestions are looked up
    // with.
    m_query = text.trimmed().toLower();
    m_suggestionsShown = !text.trimmed().isEmpty();
    m_clearSearch->setVisible(!m_query.isEmpty());
    // An empty query hides the list at once; anything else waits for the pause timer, which a new
    // key restarts.
    if (m_query.isEmpty())
        refreshSuggestions();
    else
        m_suggestionPause.start();
}

void TransaksiView::refreshSuggestions() {
    // A direct refresh cancels a pending one, so the lookup does not run again when the timer
    // would have fired.
    m_suggestionPause.stop();
    QList<Produk> saran;
    // When hidden, an empty list is still set, so no rows of an old query are kept behind the
    // hidden widget.
    if (m_suggestionsShown && !m_query.isEmpty() && m_transaksi)
        saran = m_transaksi->saranProduk(m_query);
    m_saran->setProduk(saran);
    const bool visible = m_suggestionsShown && !saran.isEmpty();
    if (visible) {
        // Placed before showing, so the height comes from the new rows, and raised above the cart
        // card it overlaps.
        placeSuggestions();
        m_saran->show();
        m_saran->raise();
    } else {
        m_saran->hide();
    }
}

void TransaksiView::placeSuggestions() {
    // The field's geometry is in the search row's coordinates; moving it by the row's position
    // gives the left area's. With the row at (20, 16) and 46 pixels high, its bottom is 61 and the
    // list starts at y 65.
    const QRect field = m_search->geometry().translated(m_searchRow->pos());
    m_saran->setGeometry(field.left(), m_searchRow->geometry().bottom() + 4, field.width(),
                         m_saran->preferredHeight());
}

void TransaksiView::chooseSaran(const Produk& produk) {
    if (m_transaksi)
        m_transaksi->addToCart(produk);
    // Clearing the field fires onSearchTextChanged, which already empties the query; the state is
    // reset here too so the list hides right away and the pause timer is stopped by
    // refreshSuggestions.
    m_search->clear();
    m_query.clear();
    m_suggestionsShown = false;
    refreshSuggestions();
    focusSearch();
}

void TransaksiView::submitPencarian(const QString& text) {
    // Blank text or no sale controller only puts the focus back, so an Enter on an empty field
    // sends nothing.
    if (text.trimmed().isEmpty() || !m_transaksi) {
        focusSearch();
        return;
    }
    // When the controller's submitPencarian returns true, the field, the query and the list are
    // all reset.
    if (m_transaksi->submitPencarian(text)) {
        m_search->clear();
        m_query.clear();
        m_suggestionsShown = false;
        refreshSuggestions();
    } else {
        // Only the field is emptied: the query and the list stay as they were.
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    // A hardware reader types the next code straight away.
    focusSearch();
}

QCoro::Task<void> TransaksiView::scanKamera() {
    // The view may be deleted while the scanner is open; this guard is checked after the await
    // before any member is touched.
    QPointer<TransaksiView> self(this);
    std::optional<QString> code;
    // Nobody awaits this task, so nothing may escape it.
    try {
        code = co_await openCameraScanner(this);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Transaksi] the camera scanner failed:" << errorText(e);
    }
    if (!self)
        co_return;
    if (code && !code->trimmed().isEmpty()) {
        // Setting the text fires onSearchTextChanged and starts the pause timer; submitPencarian
        // then clears the field or keeps it for the list.
        m_search->setText(*code);
        submitPencarian(*code);
    } else {
        // A cancelled or failed scan, or a blank code, only returns the focus.
        focusSearch();
    }
}

// --- Redraws --------------------------------------------------------------------------------

void TransaksiView::refreshCart() {
    if (!m_transaksi)
        return;
    m_keranjang->setCart(m_transaksi->cart(), m_transaksi->totalItem());
}

void TransaksiView::refreshProcessing() {
    // While BAYAR runs, the cart and the payment inputs are what the cashier confirmed. The
    // search field stays open so that a scan is refused aloud rather than lost.
    const bool frozen = m_transaksi && m_transaksi->isProcessing();
    const QList<QWidget*> inputs{m_keranjang,
                                 findChild<QWidget*>(QStringLiteral("simpanDraftButton")),
                                 findChild<QWidget*>(QStringLiteral("muatDraftButton"))};
    for (QWidget* input : inputs) {
        // A child not found by its object name is skipped.
        if (input)
            input->setEnabled(!frozen);
    }
}

// --- Actions --------------------------------------------------------------------------------

void TransaksiView::showBerhasil(const NotaTransaksi& nota) {
    auto* dialog = new TransaksiBerhasilDialog(nota, this);
    // open() shows the dialog without blocking; with delete-on-close each success dialog removes
    // itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TransaksiBerhasilDialog::cetakNotaRequested, this, &TransaksiView::cetakNota);
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
    dialog->open();
}

QCoro::Task<void> TransaksiView::cetakNota(NotaTransaksi nota) {
    // The registry outlives this screen, which may be gone when the print dialog closes.
    ServiceRegistry& registry = m_registry;
    const Clock* clock = registry.find<Clock>();
    // A registered Clock gives the receipt's time; without one the system time is used.
    const QDateTime waktu = clock ? clock->now() : QDateTime::currentDateTime();
    PrintResult result;
    try {
        result = co_await NotaPrinter::cetakNota(registry, NotaPrinter::fromTransaksi(nota, waktu));
    } catch (const std::exception& e) {
        result = PrintResult::failed(errorText(e));
    }
    // Any status other than Failed ends the task silently; only a failure, thrown or reported,
    // tells the cashier.
    if (result.status != PrintResult::Status::Failed)
        co_return;
    // The sale is stored whatever the printer did; the cashier must not ring it up again.
    notify::error(registry, "[Transaksi]",
                  QStringLiteral("Nota %1 gagal dicetak: %2. Transaksi sudah tersimpan, jangan "
                                 "diproses ulang.")
                      .arg(nota.nomor(), result.error));
}

void TransaksiView::askJumlah(const Produk& produk, qint64 jumlah) {
    auto* dialog = new JumlahDialog(produk.nama_produk, jumlah, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The product is captured by value, so the quantity goes to the product asked about even if
    // the cart changed meanwhile; nothing happens if the controller is gone.
    connect(dialog, &QDialog::accepted, this, [this, dialog, produk] {
        if (m_transaksi)
            m_transaksi->ubahJumlah(produk, dialog->jumlah());
    });
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
    dialog->open();
}

void TransaksiView::askKosongkan() {
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this, QStringLiteral("kosongkanDialog"), QStringLiteral("Batal Transaksi?"),
        QStringLiteral("Keranjang akan dikosongkan."), QStringLiteral("Ya, Batal"), [this] {
            if (m_transaksi)
                m_transaksi->kosongkanKeranjang();
        });
    // The cancel button reads "Tidak" to answer the "Batal Transaksi?" question; the callback
    // empties the cart only while the sale controller exists.
    dialog->batalButton()->setText(QStringLiteral("Tidak"));
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
}

void TransaksiView::simpanDraft() {
    if (!m_transaksi)
        return;
    // Parking an empty cart is refused with a warning before any dialog opens.
    if (m_transaksi->cart().isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        return;
    }
    const Clock* clock = m_registry.find<Clock>();
    // The suggested name uses the registered Clock when there is one, e.g. "Draft 14:30" at half
    // past two in the afternoon.
    const QTime now = (clock ? clock->now() : QDateTime::currentDateTime()).time();
    auto* dialog = new SimpanDraftDialog(SimpanDraftDialog::namaAwal(now), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (m_transaksi)
            m_transaksi->simpanDraft(dialog->nama());
    });
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
    dialog->open();
}

void TransaksiView::muatDraft() {
    if (!m_transaksi)
        return;
    const QList<QVariantMap> drafts = m_transaksi->getDraftList();
    // With no drafts stored only a notice is shown and no dialog opens.
    if (drafts.isEmpty()) {
        notify::info(m_registry, QStringLiteral("Tidak ada draft tersimpan"));
        return;
    }
    auto* dialog = new MuatDraftDialog(drafts, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog only reports the id of a draft; loading and deleting are done by the sale
    // controller, and skipped once it is gone.
    connect(dialog, &MuatDraftDialog::muatRequested, this, [this](qint64 id) {
        if (m_transaksi)
            m_transaksi->loadDraft(id);
    });
    connect(dialog, &MuatDraftDialog::hapusRequested, this, [this](qint64 id) {
        if (m_transaksi)
            m_transaksi->hapusDraft(id);
    });
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
    dialog->open();
}
