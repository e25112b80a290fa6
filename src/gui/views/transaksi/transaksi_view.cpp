#include "gui/views/transaksi/transaksi_view.h"

#include "core/controllers/member_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/controller_lease.h"
#include "gui/views/transaksi/jumlah_dialog.h"
#include "gui/views/transaksi/keranjang_table.h"
#include "gui/views/transaksi/muat_draft_dialog.h"
#include "gui/views/transaksi/saran_produk_list.h"
#include "gui/views/transaksi/simpan_draft_dialog.h"
#include "gui/views/transaksi/transaksi_berhasil_dialog.h"
#include "gui/widgets/camera_scanner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/scroll_area.h"
#include "gui/widgets/search_field.h"
#include "gui/widgets/toast_widget.h"
#include "print/nota_printer.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString onlyDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

qint64 parseAmount(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QPushButton* panelButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // The payment panel is for pointer and touch: its buttons never take the focus from the
    // search field, where a barcode reader types.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

const QList<std::pair<QString, qint64>>& quickAmounts() {
    static const QList<std::pair<QString, qint64>> amounts = {
        {QStringLiteral("5rb"), 5000},     {QStringLiteral("10rb"), 10000},
        {QStringLiteral("20rb"), 20000},   {QStringLiteral("50rb"), 50000},
        {QStringLiteral("100rb"), 100000},
    };
    return amounts;
}

} // namespace

TransaksiView::TransaksiView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry) {
    setObjectName(QStringLiteral("transaksiView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#transaksiView { background: #F4F6F9; }"));

    m_hideSuggestions.setSingleShot(true);
    m_hideSuggestions.setInterval(kHideSuggestionsMs);
    connect(&m_hideSuggestions, &QTimer::timeout, this, [this] {
        if (m_saran->isTapping())
            return;
        m_suggestionsShown = false;
        refreshSuggestions();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildLeftArea(), 65);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("panelDivider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #D7DCE3;"));
    body->addWidget(divider);
    body->addWidget(buildRightPanel(), 35);
    column->addLayout(body, 1);

    acquireControllers();
    // The texts start empty and then follow what the controller already holds.
    followUangBayar();
    followDiskonPersen();
    if (m_transaksi && !m_transaksi->kodePromo().isEmpty()) {
        const QSignalBlocker blocker(m_promoField);
        m_promoField->setText(m_transaksi->kodePromo());
    }
    setTarget(Target::Bayar);
    refreshCart();
    refreshMembers();
    refreshPaymentError();
    m_search->setFocus();
}

TransaksiView::~TransaksiView() = default;

// --- Controllers ----------------------------------------------------------------------------

template <class T> T* TransaksiView::acquire() {
    // Outside a layout the controllers stay registered after the screen goes, so the cart
    // survives a rebuilt screen there too.
    bool owned = false;
    return &acquireController<T>(m_registry, parentWidget(), &owned);
}

void TransaksiView::acquireControllers() {
    m_reacquirePending = false;
    // Another page may have registered a controller for its own visit and release it when it
    // goes; the till then takes a new one.
    const auto reacquireLater = [this] {
        if (m_reacquirePending)
            return;
        m_reacquirePending = true;
        QTimer::singleShot(0, this, &TransaksiView::acquireControllers);
    };

    if (!m_produk) {
        auto* produk = acquire<ProdukController>();
        m_produk = produk;
        if (produk->produkList().isEmpty() && !produk->isLoading())
            produk->fetchProduk();
        connect(produk, &ProdukController::produkListChanged, this,
                &TransaksiView::refreshSuggestions);
        connect(produk, &QObject::destroyed, this, reacquireLater);
    }
    if (!m_member) {
        auto* member = acquire<MemberController>();
        m_member = member;
        if (member->memberList().isEmpty() && !member->isLoading())
            member->fetchMember();
        connect(member, &MemberController::memberListChanged, this, &TransaksiView::refreshMembers);
        connect(member, &QObject::destroyed, this, reacquireLater);
        refreshMembers();
    }
    if (!m_transaksi) {
        auto* transaksi = acquire<TransaksiController>();
        m_transaksi = transaksi;
        connect(transaksi, &TransaksiController::cartChanged, this, &TransaksiView::refreshCart);
        connect(transaksi, &TransaksiController::totalsChanged, this,
                &TransaksiView::refreshTotals);
        connect(transaksi, &TransaksiController::serverFiguresChanged, this,
                &TransaksiView::refreshTotals);
        connect(transaksi, &TransaksiController::uangBayarChanged, this,
                &TransaksiView::followUangBayar);
        connect(transaksi, &TransaksiController::diskonPersenChanged, this,
                &TransaksiView::followDiskonPersen);
        connect(transaksi, &TransaksiController::selectedMemberIdChanged, this,
                &TransaksiView::refreshMemberChoice);
        connect(transaksi, &TransaksiController::paymentErrorChanged, this,
                &TransaksiView::refreshPaymentError);
        connect(transaksi, &TransaksiController::isProcessingChanged, this,
                &TransaksiView::refreshProcessing);
        connect(transaksi, &TransaksiController::transaksiBerhasil, this,
                &TransaksiView::showBerhasil);
        connect(transaksi, &QObject::destroyed, this, reacquireLater);
        refreshCart();
        refreshPaymentError();
    }
}

// --- Layout ---------------------------------------------------------------------------------

QWidget* TransaksiView::buildHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("kasirHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(
        QStringLiteral(
            "#kasirHeader { background: white; border-bottom: 1px solid #E3E7ED; }"
            "#kasirHeader QPushButton { border: none; background: transparent; color: @seed; "
            "padding: 8px 14px; border-radius: 8px; font-weight: 600; }"
            "#kasirHeader QPushButton:hover { background: #EEF3F8; }"
            "#kasirHeader QPushButton:pressed { background: #E1EAF3; }")
            .replace(QStringLiteral("@seed"), Theme::seed().name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(12);

    auto* tile = new QLabel(header);
    tile->setObjectName(QStringLiteral("kasirIcon"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(
        Theme::namedIcon(QStringLiteral("point_of_sale"), Theme::seed(), 24).pixmap(24, 24));
    tile->setStyleSheet(QStringLiteral("background: #E3EDF6; border-radius: 10px;"));
    row->addWidget(tile);
    auto* title = new QLabel(QStringLiteral("Kasir POS"), header);
    title->setObjectName(QStringLiteral("kasirTitle"));
    title->setFont(Theme::font(20, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #1B1C1F;"));
    row->addWidget(title);
    row->addStretch(1);

    auto* simpan =
        new QPushButton(Theme::namedIcon(QStringLiteral("bookmark_add"), Theme::seed(), 20),
                        QStringLiteral("Simpan Draft"), header);
    simpan->setObjectName(QStringLiteral("simpanDraftButton"));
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

    connect(m_saran, &SaranProdukList::tapStarted, &m_hideSuggestions, &QTimer::stop);
    connect(m_saran, &SaranProdukList::chosen, this, &TransaksiView::chooseSaran);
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
    m_camera->setStyleSheet(
        QStringLiteral("QToolButton { background: @seed; border: none; border-radius: 8px; }"
                       "QToolButton:hover { background: @hover; }")
            .replace(QStringLiteral("@seed"), Theme::seed().name())
            .replace(QStringLiteral("@hover"), Theme::seedHover().name()));
    row->addWidget(m_camera);

    connect(m_search, &QLineEdit::textChanged, this, &TransaksiView::onSearchTextChanged);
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

QWidget* TransaksiView::buildRightPanel() {
    // BAYAR sits under the scrolling part, so neither the change box nor a small window pushes
    // it out of sight.
    m_rightPanel = new QWidget(this);
    m_rightPanel->setObjectName(QStringLiteral("paymentColumn"));
    // Amounts and BAYAR come next after most messages, so toasts rest beside the column.
    ToastWidget::keepInSight(m_rightPanel);
    auto* stack = new QVBoxLayout(m_rightPanel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* scroll = new ScrollArea(m_rightPanel);
    scroll->setObjectName(QStringLiteral("paymentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tap on the panel must not take the focus from the search field.
    scroll->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(scroll, 1);

    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("paymentPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral(
            "#paymentPanel { background: white; }"
            "QPushButton[target=\"true\"] { background: white; color: #3F434A; "
            "border: 1px solid #C9D3DE; border-radius: 8px; padding: 8px 10px; }"
            "QPushButton[target=\"true\"]:hover { background: #EEF3F8; }"
            "QPushButton[target=\"true\"]:checked { background: @seed; color: white; "
            "border-color: @seed; }"
            "QPushButton[quick=\"true\"] { background: white; color: @seed; "
            "border: 1px solid #C9D3DE; border-radius: 8px; padding: 6px 0; font-size: 13px; }"
            "QPushButton[quick=\"true\"]:hover { background: #EEF3F8; }"
            "QPushButton#pasButton { background: #E3EDF6; border-color: #B9D0E4; }"
            "QPushButton[numpad=\"true\"] { background: #F7F9FC; color: #1B1C1F; "
            "border: 1px solid #E3E7ED; border-radius: 10px; padding: 0; font-size: 19px; }"
            "QPushButton[numpad=\"true\"]:hover { background: #EEF3F8; }"
            "QPushButton[numpad=\"true\"]:pressed { background: #E1EAF3; }"
            "QPushButton[numpadRed=\"true\"] { color: #C0392B; }")
            .replace(QStringLiteral("@seed"), Theme::seed().name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);

    column->addWidget(buildTotalPanel(panel));

    auto* fields = new QGridLayout();
    fields->setContentsMargins(0, 2, 0, 0);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(8);
    fields->setColumnStretch(1, 1);
    auto* memberLabel = new QLabel(QStringLiteral("Member"), panel);
    memberLabel->setProperty("role", QStringLiteral("fieldLabel"));
    m_memberChoice = new QComboBox(panel);
    m_memberChoice->setObjectName(QStringLiteral("memberChoice"));
    m_memberChoice->setAccessibleName(QStringLiteral("Member"));
    m_memberChoice->setCursor(Qt::PointingHandCursor);
    m_memberChoice->setStyleSheet(QStringLiteral("QComboBox { padding: 6px 10px; }"));
    memberLabel->setBuddy(m_memberChoice);
    fields->addWidget(memberLabel, 0, 0);
    fields->addWidget(m_memberChoice, 0, 1);

    auto* promoLabel = new QLabel(QStringLiteral("Kode Promo"), panel);
    promoLabel->setProperty("role", QStringLiteral("fieldLabel"));
    m_promoField = new QLineEdit(panel);
    m_promoField->setObjectName(QStringLiteral("promoField"));
    m_promoField->setAccessibleName(QStringLiteral("Kode Promo"));
    m_promoField->setPlaceholderText(QStringLiteral("Contoh: HEMAT10"));
    m_promoField->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 6px 10px; } QLineEdit:focus { padding: 5px 9px; }"));
    promoLabel->setBuddy(m_promoField);
    fields->addWidget(promoLabel, 1, 0);
    fields->addWidget(m_promoField, 1, 1);
    m_paymentError = new QLabel(panel);
    m_paymentError->setObjectName(QStringLiteral("paymentErrorLabel"));
    m_paymentError->setWordWrap(true);
    m_paymentError->setFont(Theme::font(12, QFont::Normal));
    m_paymentError->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    m_paymentError->hide();
    fields->addWidget(m_paymentError, 2, 1);
    column->addLayout(fields);

    auto* targets = new QHBoxLayout();
    targets->setSpacing(8);
    m_targetBayar = panelButton(QStringLiteral("Uang Bayar"), QStringLiteral("targetBayar"), panel);
    m_targetDiskon = panelButton(QStringLiteral("Diskon %"), QStringLiteral("targetDiskon"), panel);
    for (QPushButton* button : {m_targetBayar, m_targetDiskon}) {
        button->setCheckable(true);
        button->setProperty("target", true);
        targets->addWidget(button, 1);
    }
    column->addLayout(targets);
    column->addWidget(buildAmountDisplay(panel));
    column->addWidget(buildQuickRow(panel));
    column->addWidget(buildNumpad(panel));
    column->addWidget(buildChangeBox(panel));
    column->addStretch(1);
    scroll->setWidget(panel);

    auto* footer = new QWidget(m_rightPanel);
    footer->setObjectName(QStringLiteral("paymentFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(QStringLiteral(
        "#paymentFooter { background: white; }"
        "QPushButton#bayarButton { background: #1E8449; color: white; border: none; "
        "border-radius: 10px; font-size: 18px; font-weight: 700; padding: 0; }"
        "QPushButton#bayarButton:hover { background: #196F3D; }"
        "QPushButton#bayarButton:pressed { background: #145A32; }"
        "QPushButton#bayarButton:disabled { background: #C5CAD1; color: #F4F6F9; }"));
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(18, 6, 18, 14);
    m_bayar = panelButton(QStringLiteral("BAYAR"), QStringLiteral("bayarButton"), footer);
    m_bayar->setIcon(Theme::namedIcon(QStringLiteral("check"), Qt::white, 24));
    m_bayar->setIconSize(QSize(24, 24));
    m_bayar->setFixedHeight(52);
    footerRow->addWidget(m_bayar);
    stack->addWidget(footer);

    connect(m_memberChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_transaksi)
            return;
        const QVariant id = m_memberChoice->itemData(index);
        m_transaksi->setSelectedMemberId(id.isValid() ? std::optional<qint64>(id.toLongLong())
                                                      : std::nullopt);
    });
    connect(m_promoField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_transaksi)
            m_transaksi->setKodePromo(text);
    });
    connect(m_promoField, &QLineEdit::returnPressed, this, [this] {
        if (m_transaksi)
            m_transaksi->recalculatePayment(/*showError=*/true);
    });
    connect(m_targetBayar, &QPushButton::clicked, this, [this] { setTarget(Target::Bayar); });
    connect(m_targetDiskon, &QPushButton::clicked, this, [this] { setTarget(Target::Diskon); });
    connect(m_bayar, &QPushButton::clicked, this, &TransaksiView::bayar);
    return m_rightPanel;
}

QWidget* TransaksiView::buildTotalPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("totalPanel"));
    panel->setStyleSheet(
        QStringLiteral("#totalPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 @seed, stop:1 #3D6E95); border-radius: 12px; }"
                       "#totalPanel QLabel { color: white; background: transparent; }")
            .replace(QStringLiteral("@seed"), Theme::seed().name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 10, 18, 10);
    column->setSpacing(0);

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* caption = new QLabel(QStringLiteral("TOTAL"), panel);
    caption->setObjectName(QStringLiteral("totalCaption"));
    QFont captionFont = Theme::font(13, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    caption->setFont(captionFont);
    top->addWidget(caption, 0, Qt::AlignVCenter);
    m_totalAmount = new QLabel(formatRupiah(0), panel);
    m_totalAmount->setObjectName(QStringLiteral("totalAmount"));
    m_totalAmount->setFont(Theme::font(30, QFont::Bold));
    m_totalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_totalAmount, 1);
    column->addLayout(top);

    m_totalLines = new QWidget(panel);
    m_totalLines->setObjectName(QStringLiteral("totalLines"));
    auto* lines = new QVBoxLayout(m_totalLines);
    lines->setContentsMargins(0, 2, 0, 2);
    lines->setSpacing(1);
    for (auto [label, name] :
         {std::pair{&m_diskonLine, "diskonLine"}, std::pair{&m_promoLine, "promoLine"},
          std::pair{&m_ppnLine, "ppnLine"}}) {
        *label = new QLabel(m_totalLines);
        (*label)->setObjectName(QLatin1String(name));
        (*label)->setFont(Theme::font(13, QFont::Medium));
        (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lines->addWidget(*label);
    }
    m_totalLines->hide();
    column->addWidget(m_totalLines);
    return panel;
}

QWidget* TransaksiView::buildAmountDisplay(QWidget* parent) {
    m_amountDisplay = new QFrame(parent);
    m_amountDisplay->setObjectName(QStringLiteral("amountDisplay"));
    m_amountDisplay->setAccessibleName(QStringLiteral("Nominal"));
    m_amountDisplay->setCursor(Qt::IBeamCursor);
    m_amountDisplay->setFixedHeight(50);
    m_amountDisplay->setStyleSheet(
        QStringLiteral("#amountDisplay { background: #F7F9FC; border: 1px solid #C9D3DE; "
                       "border-radius: 10px; }"
                       "#amountDisplay[active=\"true\"] { background: #F1F7FC; "
                       "border: 2px solid @seed; }")
            .replace(QStringLiteral("@seed"), Theme::seed().name()));
    auto* row = new QHBoxLayout(m_amountDisplay);
    row->setContentsMargins(14, 4, 16, 4);
    row->setSpacing(8);
    m_amountKeyboard = new QLabel(m_amountDisplay);
    m_amountKeyboard->setObjectName(QStringLiteral("amountKeyboardIcon"));
    m_amountKeyboard->setPixmap(
        Theme::namedIcon(QStringLiteral("keyboard"), Theme::seed(), 24).pixmap(24, 24));
    m_amountKeyboard->hide();
    row->addWidget(m_amountKeyboard);
    row->addStretch(1);
    m_amountText = new QLabel(m_amountDisplay);
    m_amountText->setObjectName(QStringLiteral("amountText"));
    m_amountText->setFont(Theme::font(26, QFont::Bold));
    m_amountText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountText->setStyleSheet(QStringLiteral("color: #1B1C1F; background: transparent;"));
    row->addWidget(m_amountText);

    // Takes the physical keyboard's digits for the current target; it is not seen: the
    // display above shows what it holds.
    m_amountField = new QLineEdit(m_amountDisplay);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    m_amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amountField->setGeometry(0, 0, 1, 1);
    m_amountField->setStyleSheet(QStringLiteral(
        "QLineEdit, QLineEdit:focus { border: none; background: transparent; color: transparent; "
        "padding: 0; selection-background-color: transparent; }"));
    m_amountField->lower();
    m_amountField->installEventFilter(this);
    m_amountDisplay->installEventFilter(this);
    connect(m_amountField, &QLineEdit::textEdited, this, &TransaksiView::onAmountEdited);
    return m_amountDisplay;
}

QWidget* TransaksiView::buildQuickRow(QWidget* parent) {
    m_quickRow = new QWidget(parent);
    m_quickRow->setObjectName(QStringLiteral("quickRow"));
    // The numpad stays where it is when the row is hidden for the discount target.
    QSizePolicy policy = m_quickRow->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_quickRow->setSizePolicy(policy);
    auto* row = new QHBoxLayout(m_quickRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const auto& [label, amount] : quickAmounts()) {
        auto* button = panelButton(label, QStringLiteral("quick_") + label, m_quickRow);
        button->setProperty("quick", true);
        button->setFixedHeight(32);
        button->setMinimumWidth(0);
        const qint64 add = amount;
        connect(button, &QPushButton::clicked, this, [this, add] { tambahUang(add); });
        row->addWidget(button, 1);
    }
    auto* pas = panelButton(QStringLiteral("Pas"), QStringLiteral("pasButton"), m_quickRow);
    pas->setProperty("quick", true);
    pas->setFixedHeight(32);
    pas->setMinimumWidth(0);
    connect(pas, &QPushButton::clicked, this, &TransaksiView::uangPas);
    row->addWidget(pas, 1);
    return m_quickRow;
}

QWidget* TransaksiView::buildNumpad(QWidget* parent) {
    auto* pad = new QWidget(parent);
    pad->setObjectName(QStringLiteral("numpad"));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("⌫")};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        const bool back = key == QStringLiteral("⌫");
        auto* button = panelButton(
            key, back ? QStringLiteral("numpad_back") : QStringLiteral("numpad_") + key, pad);
        button->setProperty("numpad", true);
        button->setProperty("numpadRed", back || key == QStringLiteral("C"));
        button->setFixedHeight(40);
        button->setFont(Theme::font(19, QFont::DemiBold));
        if (back) {
            button->setToolTip(QStringLiteral("Hapus angka terakhir"));
            button->setAccessibleName(QStringLiteral("Hapus angka terakhir"));
        } else if (key == QStringLiteral("C")) {
            button->setToolTip(QStringLiteral("Kosongkan nominal"));
            button->setAccessibleName(QStringLiteral("Kosongkan nominal"));
        }
        connect(button, &QPushButton::clicked, this, [this, key] { tekanNumpad(key); });
        grid->addWidget(button, i / 3, i % 3);
    }
    return pad;
}

QWidget* TransaksiView::buildChangeBox(QWidget* parent) {
    m_changeBox = new QFrame(parent);
    m_changeBox->setObjectName(QStringLiteral("changeBox"));
    m_changeBox->setStyleSheet(QStringLiteral(
        "#changeBox { background: #E3F4EA; border: 1px solid #BFE3CD; border-radius: 10px; }"
        "#changeBox[kurang=\"true\"] { background: #FDECEA; border-color: #F1C4BE; }"
        "#changeBox QLabel { background: transparent; color: #1E8449; }"
        "#changeBox[kurang=\"true\"] QLabel { color: #C0392B; }"));
    auto* row = new QHBoxLayout(m_changeBox);
    row->setContentsMargins(14, 8, 14, 8);
    m_changeLabel = new QLabel(m_changeBox);
    m_changeLabel->setObjectName(QStringLiteral("changeLabel"));
    m_changeLabel->setFont(Theme::font(14, QFont::DemiBold));
    row->addWidget(m_changeLabel);
    row->addStretch(1);
    m_changeAmount = new QLabel(m_changeBox);
    m_changeAmount->setObjectName(QStringLiteral("changeAmount"));
    m_changeAmount->setFont(Theme::font(20, QFont::Bold));
    row->addWidget(m_changeAmount);
    m_changeBox->hide();
    return m_changeBox;
}

void TransaksiView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_rightPanel->setFixedWidth(qRound(width() * 0.35));
}

void TransaksiView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        // The window may only become active after it is shown.
        QTimer::singleShot(0, this, &TransaksiView::focusSearch);
    }
}

bool TransaksiView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search) {
        if (event->type() == QEvent::FocusOut && !m_saran->isTapping())
            m_hideSuggestions.start();
    } else if (watched == m_amountField) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            refreshAmountDisplay();
    } else if (watched == m_amountDisplay) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_amountField->setFocus(Qt::MouseFocusReason);
            return true;
        }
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
    m_query = text.trimmed().toLower();
    m_suggestionsShown = !text.trimmed().isEmpty();
    m_clearSearch->setVisible(!m_query.isEmpty());
    refreshSuggestions();
}

void TransaksiView::refreshSuggestions() {
    QList<Produk> saran;
    if (m_suggestionsShown && !m_query.isEmpty() && m_transaksi)
        saran = m_transaksi->saranProduk(m_query);
    m_saran->setProduk(saran);
    const bool visible = m_suggestionsShown && !saran.isEmpty();
    if (visible) {
        placeSuggestions();
        m_saran->show();
        m_saran->raise();
    } else {
        m_saran->hide();
    }
}

void TransaksiView::placeSuggestions() {
    const QRect field = m_search->geometry().translated(m_searchRow->pos());
    m_saran->setGeometry(field.left(), m_searchRow->geometry().bottom() + 4, field.width(),
                         m_saran->preferredHeight());
}

void TransaksiView::chooseSaran(const Produk& produk) {
    if (m_transaksi)
        m_transaksi->addToCart(produk);
    m_search->clear();
    m_query.clear();
    m_suggestionsShown = false;
    refreshSuggestions();
    focusSearch();
}

void TransaksiView::submitPencarian(const QString& text) {
    if (text.trimmed().isEmpty() || !m_transaksi) {
        focusSearch();
        return;
    }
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
        m_search->setText(*code);
        submitPencarian(*code);
    } else {
        focusSearch();
    }
}

// --- Amounts --------------------------------------------------------------------------------

qint64 TransaksiView::uangValue() const {
    return parseAmount(m_uangText);
}

qint64 TransaksiView::diskonValue() const {
    return parseAmount(m_diskonText);
}

QString& TransaksiView::targetText() {
    return m_target == Target::Bayar ? m_uangText : m_diskonText;
}

void TransaksiView::setTarget(Target target) {
    m_target = target;
    m_targetBayar->setChecked(target == Target::Bayar);
    m_targetDiskon->setChecked(target == Target::Diskon);
    m_amountField->setAccessibleName(target == Target::Bayar ? QStringLiteral("Uang Bayar")
                                                             : QStringLiteral("Diskon %"));
    m_amountField->setText(targetText());
    m_amountField->end(false);
    m_quickRow->setVisible(target == Target::Bayar);
    refreshAmountDisplay();
}

void TransaksiView::setTargetText(const QString& text) {
    // The text is stored before the controller hears of it, so its change signal finds the
    // screen already agreeing.
    targetText() = text;
    if (m_transaksi) {
        if (m_target == Target::Bayar)
            m_transaksi->setUangBayar(parseAmount(text));
        else
            m_transaksi->setDiskonPersen(parseAmount(text));
    }
    m_amountField->setText(text);
    m_amountField->end(false);
    refreshAmountDisplay();
    refreshChange();
}

void TransaksiView::setUangText(const QString& text) {
    if (m_target != Target::Bayar)
        return;
    setTargetText(text);
}

void TransaksiView::onAmountEdited(const QString& text) {
    setTargetText(onlyDigits(text).left(kMaxDigits));
}

void TransaksiView::tekanNumpad(const QString& key) {
    QString text = targetText();
    if (key == QStringLiteral("⌫")) {
        text.chop(1);
    } else if (key == QStringLiteral("C")) {
        text.clear();
    } else {
        if (text.size() >= kMaxDigits)
            return;
        text.append(key);
    }
    setTargetText(text);
}

void TransaksiView::tambahUang(qint64 amount) {
    setUangText(QString::number(uangValue() + amount));
}

void TransaksiView::uangPas() {
    if (m_transaksi)
        setUangText(QString::number(m_transaksi->totalAkhir()));
}

void TransaksiView::followUangBayar() {
    if (!m_transaksi)
        return;
    const qint64 uang = m_transaksi->uangBayar();
    if (uang == std::clamp<qint64>(uangValue(), 0, TransaksiController::kMaxUangBayar))
        return;
    m_uangText = uang == 0 ? QString() : QString::number(uang);
    if (m_target == Target::Bayar) {
        m_amountField->setText(m_uangText);
        m_amountField->end(false);
    }
    refreshAmountDisplay();
    refreshChange();
}

void TransaksiView::followDiskonPersen() {
    if (!m_transaksi)
        return;
    const qint64 persen = m_transaksi->diskonPersen();
    if (persen == std::clamp<qint64>(diskonValue(), 0, 100))
        return;
    m_diskonText = persen == 0 ? QString() : QString::number(persen);
    if (m_target == Target::Diskon) {
        m_amountField->setText(m_diskonText);
        m_amountField->end(false);
    }
    refreshAmountDisplay();
}

// --- Redraws --------------------------------------------------------------------------------

void TransaksiView::refreshCart() {
    if (!m_transaksi)
        return;
    m_keranjang->setCart(m_transaksi->cart(), m_transaksi->totalItem());
    refreshBayarButton();
    refreshTotals();
}

void TransaksiView::refreshTotals() {
    if (!m_transaksi)
        return;
    const TransaksiController& t = *m_transaksi;
    m_totalAmount->setText(formatRupiah(t.totalAkhir()));
    // After a refusal or a failure the controller keeps the service's last figures while the
    // amount due is the local one: only the local percentage discount belongs to that.
    const bool server = t.useServerCalculation();
    const qint64 diskon = server ? t.diskonNominal() : t.totalHarga() - t.totalAkhir();
    const qint64 promo = server ? t.promoNominal() : 0;
    const qint64 ppn = server ? t.ppnNominal() : 0;
    m_diskonLine->setText(QStringLiteral("Diskon: -") + formatRupiah(diskon));
    m_diskonLine->setVisible(diskon > 0);
    m_promoLine->setText(QStringLiteral("Promo: -") + formatRupiah(promo));
    m_promoLine->setVisible(promo > 0);
    m_ppnLine->setText(QStringLiteral("PPN: +") + formatRupiah(ppn));
    m_ppnLine->setVisible(ppn > 0);
    m_totalLines->setVisible((server && t.promoTerpakai()) || ppn > 0 || diskon > 0);
    refreshChange();
}

void TransaksiView::refreshAmountDisplay() {
    const qint64 value = parseAmount(targetText());
    const bool active = m_amountField->hasFocus();
    if (value == 0)
        m_amountText->setText(active ? QStringLiteral("Ketik nominal...") : QStringLiteral("0"));
    else
        m_amountText->setText(formatRupiah(value));
    m_amountText->setStyleSheet(value == 0 && active
                                    ? QStringLiteral("color: #8C929B; background: transparent;")
                                    : QStringLiteral("color: #1B1C1F; background: transparent;"));
    m_amountText->setFont(value == 0 && active ? Theme::font(18, QFont::Medium)
                                               : Theme::font(26, QFont::Bold));
    m_amountKeyboard->setVisible(active);
    if (m_amountDisplay->property("active").toBool() != active) {
        m_amountDisplay->setProperty("active", active);
        Theme::repolish(m_amountDisplay);
    }
}

void TransaksiView::refreshChange() {
    const qint64 uang = uangValue();
    if (uang == 0 || !m_transaksi) {
        m_changeBox->hide();
        return;
    }
    // The till takes at most kMaxUangBayar as money handed over; the change shown is the one
    // the sale will store.
    const qint64 d = std::min(uang, TransaksiController::kMaxUangBayar) - m_transaksi->totalAkhir();
    const bool kurang = d < 0;
    m_changeLabel->setText(kurang ? QStringLiteral("Kurang Bayar") : QStringLiteral("Kembalian"));
    m_changeAmount->setText(formatRupiah(kurang ? -d : d));
    if (m_changeBox->property("kurang").toBool() != kurang) {
        m_changeBox->setProperty("kurang", kurang);
        Theme::repolish(m_changeBox);
        for (QLabel* label : {m_changeLabel, m_changeAmount})
            Theme::repolish(label);
    }
    m_changeBox->show();
}

void TransaksiView::refreshMembers() {
    if (!m_memberChoice)
        return;
    {
        const QSignalBlocker blocker(m_memberChoice);
        m_memberChoice->clear();
        m_memberChoice->addItem(QStringLiteral("-- Tanpa Member --"));
        if (m_member) {
            for (const Member& member : m_member->memberList()) {
                if (member.id_member)
                    m_memberChoice->addItem(member.nama, QVariant::fromValue(*member.id_member));
            }
        }
    }
    refreshMemberChoice();
}

void TransaksiView::refreshMemberChoice() {
    if (!m_transaksi)
        return;
    const std::optional<qint64> id = m_transaksi->selectedMemberId();
    const int index = id ? m_memberChoice->findData(QVariant::fromValue(*id)) : 0;
    const QSignalBlocker blocker(m_memberChoice);
    m_memberChoice->setCurrentIndex(std::max(0, index));
}

void TransaksiView::refreshPaymentError() {
    const QString text = m_transaksi ? m_transaksi->paymentError() : QString();
    m_paymentError->setText(text);
    m_paymentError->setVisible(!text.isEmpty());
}

void TransaksiView::refreshBayarButton() {
    const bool ready = m_transaksi && !m_transaksi->cart().isEmpty();
    // While a sale is being completed a second press would only be ignored.
    m_bayar->setEnabled(ready && !m_transaksi->isProcessing());
}

void TransaksiView::refreshProcessing() {
    refreshBayarButton();
    // While BAYAR runs, the cart and the payment inputs are what the cashier confirmed. The
    // search field stays open so that a scan is refused aloud rather than lost.
    const bool frozen = m_transaksi && m_transaksi->isProcessing();
    const QList<QWidget*> inputs{m_keranjang,
                                 m_memberChoice,
                                 m_promoField,
                                 m_targetBayar,
                                 m_targetDiskon,
                                 m_quickRow,
                                 m_amountField,
                                 findChild<QWidget*>(QStringLiteral("numpad")),
                                 findChild<QWidget*>(QStringLiteral("simpanDraftButton")),
                                 findChild<QWidget*>(QStringLiteral("muatDraftButton"))};
    for (QWidget* input : inputs) {
        if (input)
            input->setEnabled(!frozen);
    }
}

// --- Actions --------------------------------------------------------------------------------

void TransaksiView::bayar() {
    prosesBayar();
}

QCoro::Task<void> TransaksiView::prosesBayar() {
    QPointer<TransaksiController> transaksi = m_transaksi;
    if (!transaksi)
        co_return;
    if (transaksi->cart().isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        co_return;
    }
    if (transaksi->isProcessing())
        co_return;
    if (uangValue() < transaksi->totalAkhir()) {
        notify::peringatan(m_registry, QStringLiteral("Uang bayar kurang!"));
        co_return;
    }
    transaksi->setUangBayar(uangValue());
    transaksi->setDiskonPersen(diskonValue());
    transaksi->setKodePromo(m_promoField->text());

    QPointer<TransaksiView> self(this);
    // Nobody awaits this task, so nothing may escape it.
    try {
        co_await transaksi->prosesTransaksi();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Transaksi] prosesTransaksi failed:" << errorText(e);
    }
    if (!self)
        co_return;
    m_uangText.clear();
    m_diskonText.clear();
    if (m_transaksi) {
        m_transaksi->setUangBayar(0);
        m_transaksi->setDiskonPersen(0);
    }
    m_amountField->clear();
    m_promoField->clear();
    refreshAmountDisplay();
    refreshChange();
}

void TransaksiView::showBerhasil(const NotaTransaksi& nota) {
    auto* dialog = new TransaksiBerhasilDialog(nota, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TransaksiBerhasilDialog::cetakNotaRequested, this, &TransaksiView::cetakNota);
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
    dialog->open();
}

QCoro::Task<void> TransaksiView::cetakNota(NotaTransaksi nota) {
    // The registry outlives this screen, which may be gone when the print dialog closes.
    ServiceRegistry& registry = m_registry;
    const Clock* clock = registry.find<Clock>();
    const QDateTime waktu = clock ? clock->now() : QDateTime::currentDateTime();
    PrintResult result;
    try {
        result = co_await NotaPrinter::cetakNota(registry, NotaPrinter::fromTransaksi(nota, waktu));
    } catch (const std::exception& e) {
        result = PrintResult::failed(errorText(e));
    }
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
    dialog->batalButton()->setText(QStringLiteral("Tidak"));
    connect(dialog, &QDialog::finished, this, &TransaksiView::focusSearch);
}

void TransaksiView::simpanDraft() {
    if (!m_transaksi)
        return;
    if (m_transaksi->cart().isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        return;
    }
    const Clock* clock = m_registry.find<Clock>();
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
    if (drafts.isEmpty()) {
        notify::info(m_registry, QStringLiteral("Tidak ada draft tersimpan"));
        return;
    }
    auto* dialog = new MuatDraftDialog(drafts, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
