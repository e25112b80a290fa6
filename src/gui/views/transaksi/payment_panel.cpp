/*
 * Builds the till's payment column. It is a scrolling panel holding the total box, the member and
 * promo fields, a switch between money handed over and percentage discount, an amount display fed
 * by a hidden line edit, quick-amount buttons, a numpad and a change box; BAYAR sits in a fixed
 * footer below the scroll area. The typed digits for each target live in m_uangText and
 * m_diskonText. Each user edit (numpad, quick buttons, keyboard) goes through setTargetText, which
 * stores the text, pushes the parsed value to the TransaksiController and redraws. The
 * controller's signals come back through the follow and refresh slots, which leave the stored text
 * alone when the controller already agrees with it. Until setTransaksiController supplies a
 * controller, most handlers return early.
 */
#include "gui/views/transaksi/payment_panel.h"

#include "core/controllers/member_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/notify.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/widgets/scroll_area.h"
#include "gui/widgets/toast_widget.h"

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
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps only ASCII 0-9, so "Rp 12.500" becomes "12500". Other characters, including digits of
// other scripts, are dropped.
QString onlyDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

// An empty text, a non-number, or a number too large for qint64 all give 0. "007" gives 7.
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

// Each label also becomes the suffix of its button's object name in buildQuickRow, e.g.
// quick_10rb. The values are added to the money handed over.
const QList<std::pair<QString, qint64>>& quickAmounts() {
    static const QList<std::pair<QString, qint64>> amounts = {
        {QStringLiteral("5rb"), 5000},     {QStringLiteral("10rb"), 10000},
        {QStringLiteral("20rb"), 20000},   {QStringLiteral("50rb"), 50000},
        {QStringLiteral("100rb"), 100000},
    };
    return amounts;
}

} // namespace

// --- Layout ---------------------------------------------------------------------------------

PaymentPanel::PaymentPanel(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry) {
    // BAYAR sits under the scrolling part, so neither the change box nor a small window pushes
    // it out of sight.
    setObjectName(QStringLiteral("paymentColumn"));
    // Amounts and BAYAR come next after most messages, so toasts rest beside the column.
    ToastWidget::keepInSight(this);
    // The scroll area takes all spare height (stretch 1); the footer with BAYAR is added after it
    // without stretch, so it keeps its own height at the bottom.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* scroll = new ScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("paymentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tap on the panel must not take the focus from the search field.
    scroll->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(scroll, 1);

    // Has no parent yet; scroll->setWidget further down reparents it into the scroll area.
    auto* panel = new QWidget();
    m_panel = panel;
    panel->setObjectName(QStringLiteral("paymentPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The selectors match the dynamic properties target, quick, numpad and numpadRed, which are
    // set on the buttons below.
    panel->setStyleSheet(Theme::css(QStringLiteral(
        "#paymentPanel { background: white; }"
        "QPushButton[target=\"true\"] { background: white; color: @onSurfaceStrong; "
        "border: 1px solid #C9D3DE; border-radius: 8px; padding: 8px 10px; }"
        "QPushButton[target=\"true\"]:hover { background: @seedTint; }"
        "QPushButton[target=\"true\"]:checked { background: @seed; color: white; "
        "border-color: @seed; }"
        "QPushButton[quick=\"true\"] { background: white; color: @seed; "
        "border: 1px solid #C9D3DE; border-radius: 8px; padding: 6px 0; font-size: 13px; }"
        "QPushButton[quick=\"true\"]:hover { background: @seedTint; }"
        "QPushButton#pasButton { background: @seedContainer; border-color: #B9D0E4; }"
        "QPushButton[numpad=\"true\"] { background: @surfaceAlternate; color: @onSurface; "
        "border: 1px solid #E3E7ED; border-radius: 10px; padding: 0; font-size: 19px; }"
        "QPushButton[numpad=\"true\"]:hover { background: @seedTint; }"
        "QPushButton[numpad=\"true\"]:pressed { background: @seedTintPressed; }"
        "QPushButton[numpadRed=\"true\"] { color: @statusRed; }")));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);

    column->addWidget(buildTotalPanel(panel));

    auto* fields = new QGridLayout();
    fields->setContentsMargins(0, 2, 0, 0);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(8);
    // Column 1 holds the inputs and takes all extra width, while the labels in column 0 stay at
    // their natural size.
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
    m_paymentError->setStyleSheet(Theme::css(QStringLiteral("color: @error;")));
    // Stays hidden until refreshPaymentError has text to show.
    m_paymentError->hide();
    fields->addWidget(m_paymentError, 2, 1);
    column->addLayout(fields);

    auto* targets = new QHBoxLayout();
    targets->setSpacing(8);
    m_targetBayar = panelButton(QStringLiteral("Uang Bayar"), QStringLiteral("targetBayar"), panel);
    m_targetDiskon = panelButton(QStringLiteral("Diskon %"), QStringLiteral("targetDiskon"), panel);
    // Clicking the already checked button would uncheck it, but its clicked handler calls
    // setTarget, which checks it again. That keeps exactly one of the two checked.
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

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("paymentFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(Theme::css(QStringLiteral(
        "#paymentFooter { background: white; }"
        "QPushButton#bayarButton { background: @statusGreen; color: white; border: none; "
        "border-radius: 10px; font-size: 18px; font-weight: 700; padding: 0; }"
        "QPushButton#bayarButton:hover { background: #196F3D; }"
        "QPushButton#bayarButton:pressed { background: #145A32; }"
        "QPushButton#bayarButton:disabled { background: #C5CAD1; color: @background; }")));
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(18, 6, 18, 14);
    m_bayar = panelButton(QStringLiteral("BAYAR"), QStringLiteral("bayarButton"), footer);
    m_bayar->setIcon(Theme::namedIcon(QStringLiteral("check"), Qt::white, 24));
    m_bayar->setIconSize(QSize(24, 24));
    m_bayar->setFixedHeight(52);
    footerRow->addWidget(m_bayar);
    stack->addWidget(footer);

    // Item 0, the no-member entry, has no data, so its invalid QVariant becomes std::nullopt.
    // refreshMembers and refreshMemberChoice block this signal while they change the combo, so
    // only the cashier's choices reach the controller.
    connect(m_memberChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_transaksi)
            return;
        const QVariant id = m_memberChoice->itemData(index);
        m_transaksi->setSelectedMemberId(id.isValid() ? std::optional<qint64>(id.toLongLong())
                                                      : std::nullopt);
    });
    // Each keystroke in the promo field is passed to the controller. Pressing Enter then asks it
    // to recalculate and show any error.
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
    connect(m_bayar, &QPushButton::clicked, this, &PaymentPanel::bayar);
}

PaymentPanel::~PaymentPanel() = default;

QWidget* PaymentPanel::buildTotalPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("totalPanel"));
    panel->setStyleSheet(Theme::css(
        QStringLiteral("#totalPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 @seed, stop:1 @seedPressed); border-radius: 12px; }"
                       "#totalPanel QLabel { color: white; background: transparent; }")));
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

QWidget* PaymentPanel::buildAmountDisplay(QWidget* parent) {
    m_amountDisplay = new QFrame(parent);
    m_amountDisplay->setObjectName(QStringLiteral("amountDisplay"));
    m_amountDisplay->setAccessibleName(QStringLiteral("Nominal"));
    m_amountDisplay->setCursor(Qt::IBeamCursor);
    m_amountDisplay->setFixedHeight(50);
    m_amountDisplay->setStyleSheet(Theme::css(
        QStringLiteral("#amountDisplay { background: @surfaceAlternate; border: 1px solid #C9D3DE; "
                       "border-radius: 10px; }"
                       "#amountDisplay[active=\"true\"] { background: #F1F7FC; "
                       "border: 2px solid @seed; }")));
    auto* row = new QHBoxLayout(m_amountDisplay);
    row->setContentsMargins(14, 4, 16, 4);
    row->setSpacing(8);
    // Shown only while the hidden amount field has focus; see refreshAmountDisplay.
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
    m_amountText->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurface; background: transparent;")));
    row->addWidget(m_amountText);

    // Takes the physical keyboard's digits for the current target; it is not seen: the
    // display above shows what it holds.
    m_amountField = new QLineEdit(m_amountDisplay);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    // This is only a hint for input methods. A physical keyboard or a paste can still enter other
    // characters, and onAmountEdited strips them.
    m_amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    // The field is a 1x1 edit in the corner with transparent text, and lower() puts it behind its
    // siblings. It can take focus and keys while the display shows the value.
    m_amountField->setGeometry(0, 0, 1, 1);
    m_amountField->setStyleSheet(QStringLiteral(
        "QLineEdit, QLineEdit:focus { border: none; background: transparent; color: transparent; "
        "padding: 0; selection-background-color: transparent; }"));
    m_amountField->lower();
    // The filter on the field redraws the display when focus enters or leaves. The filter on the
    // display turns a press on it into focus for the field.
    m_amountField->installEventFilter(this);
    m_amountDisplay->installEventFilter(this);
    connect(m_amountField, &QLineEdit::textEdited, this, &PaymentPanel::onAmountEdited);
    return m_amountDisplay;
}

QWidget* PaymentPanel::buildQuickRow(QWidget* parent) {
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
        // Each button's lambda captures its own amount.
        const qint64 add = amount;
        connect(button, &QPushButton::clicked, this, [this, add] { tambahUang(add); });
        row->addWidget(button, 1);
    }
    auto* pas = panelButton(QStringLiteral("Pas"), QStringLiteral("pasButton"), m_quickRow);
    pas->setProperty("quick", true);
    pas->setFixedHeight(32);
    pas->setMinimumWidth(0);
    connect(pas, &QPushButton::clicked, this, &PaymentPanel::uangPas);
    row->addWidget(pas, 1);
    return m_quickRow;
}

QWidget* PaymentPanel::buildNumpad(QWidget* parent) {
    auto* pad = new QWidget(parent);
    m_numpad = pad;
    pad->setObjectName(QStringLiteral("numpad"));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // The 12 keys fill a 4x3 grid at row i/3 and column i%3. For example, "C" at i=9 lands at row
    // 3, column 0, and "⌫" at i=11 at row 3, column 2.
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
        // Sets numpadRed, true only for C and backspace, so those two take the red text rule.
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

QWidget* PaymentPanel::buildChangeBox(QWidget* parent) {
    m_changeBox = new QFrame(parent);
    m_changeBox->setObjectName(QStringLiteral("changeBox"));
    m_changeBox->setStyleSheet(Theme::css(QStringLiteral(
        "#changeBox { background: @statusGreenLight; border: 1px solid #BFE3CD; border-radius: "
        "10px; }"
        "#changeBox[kurang=\"true\"] { background: @statusRedLight; border-color: #F1C4BE; }"
        "#changeBox QLabel { background: transparent; color: @statusGreen; }"
        "#changeBox[kurang=\"true\"] QLabel { color: @statusRed; }")));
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
    // Hidden until refreshChange finds a non-zero amount handed over.
    m_changeBox->hide();
    return m_changeBox;
}

// --- Controllers ----------------------------------------------------------------------------

void PaymentPanel::setTransaksiController(TransaksiController* transaksi) {
    // The pointer is stored even when null; in that case no connections are made and the handlers
    // that check m_transaksi do nothing.
    m_transaksi = transaksi;
    if (!transaksi)
        return;
    connect(transaksi, &TransaksiController::cartChanged, this, &PaymentPanel::refreshCart);
    connect(transaksi, &TransaksiController::totalsChanged, this, &PaymentPanel::refreshTotals);
    connect(transaksi, &TransaksiController::serverFiguresChanged, this,
            &PaymentPanel::refreshTotals);
    connect(transaksi, &TransaksiController::uangBayarChanged, this,
            &PaymentPanel::followUangBayar);
    connect(transaksi, &TransaksiController::diskonPersenChanged, this,
            &PaymentPanel::followDiskonPersen);
    connect(transaksi, &TransaksiController::selectedMemberIdChanged, this,
            &PaymentPanel::refreshMemberChoice);
    connect(transaksi, &TransaksiController::paymentErrorChanged, this,
            &PaymentPanel::refreshPaymentError);
    connect(transaksi, &TransaksiController::isProcessingChanged, this,
            &PaymentPanel::refreshProcessing);
    // Draws the BAYAR state, the totals and any error for the new controller at once, without
    // waiting for its first signal.
    refreshCart();
    refreshPaymentError();
}

void PaymentPanel::setMemberController(MemberController* member) {
    m_member = member;
    if (member)
        connect(member, &MemberController::memberListChanged, this, &PaymentPanel::refreshMembers);
    // Runs even without a controller, so the combo always holds at least the no-member entry.
    refreshMembers();
}

// Pulls the controller's current state into the panel: the money and discount texts (only where
// they differ), a non-empty promo code, the member list and choice, and the error. The target is
// also reset to Uang Bayar. An empty controller promo leaves the field as it is.
void PaymentPanel::followController() {
    followUangBayar();
    followDiskonPersen();
    if (m_transaksi && !m_transaksi->kodePromo().isEmpty()) {
        // Blocks textChanged so copying the code into the field does not send it back to the
        // controller through setKodePromo.
        const QSignalBlocker blocker(m_promoField);
        m_promoField->setText(m_transaksi->kodePromo());
    }
    setTarget(Target::Bayar);
    refreshCart();
    refreshMembers();
    refreshPaymentError();
}

// Adds the vertical scrollbar's width to the panel's minimum width, so when the scrollbar appears
// the content still fits without squeezing.
int PaymentPanel::minimumContentWidth() const {
    return m_panel->minimumSizeHint().width() +
           m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
}

// When the hidden field gains or loses focus, the display is redrawn in its active or idle look. A
// mouse press on the display focuses the field and is consumed. All other events pass on to
// QWidget.
bool PaymentPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_amountField) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            refreshAmountDisplay();
    } else if (watched == m_amountDisplay) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_amountField->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Amounts --------------------------------------------------------------------------------

qint64 PaymentPanel::uangValue() const {
    return parseAmount(m_uangText);
}

qint64 PaymentPanel::diskonValue() const {
    return parseAmount(m_diskonText);
}

// Returns a reference to the text of the current target, so an assignment through it writes
// m_uangText or m_diskonText.
QString& PaymentPanel::targetText() {
    return m_target == Target::Bayar ? m_uangText : m_diskonText;
}

// Loads the chosen target's stored text into the hidden field and puts the cursor at its end. The
// quick row is shown only for the money target; it keeps its space when hidden, so the numpad does
// not move.
void PaymentPanel::setTarget(Target target) {
    m_target = target;
    m_targetBayar->setChecked(target == Target::Bayar);
    m_targetDiskon->setChecked(target == Target::Diskon);
    m_amountField->setAccessibleName(target == Target::Bayar ? QStringLiteral("Uang Bayar")
                                                             : QStringLiteral("Diskon %"));
    m_amountField->setText(targetText());
    // The cursor goes to the end with no selection, so the next typed digit is appended instead of
    // replacing the text.
    m_amountField->end(false);
    m_quickRow->setVisible(target == Target::Bayar);
    refreshAmountDisplay();
}

void PaymentPanel::setTargetText(const QString& text) {
    // The text is stored before the controller hears of it, so its change signal finds the
    // screen already agreeing.
    targetText() = text;
    if (m_transaksi) {
        // The controller gets the parsed number, so an empty text is sent as 0.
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

// Only acts on the money target, so quick amounts and Pas do nothing while the discount target is
// active.
void PaymentPanel::setUangText(const QString& text) {
    if (m_target != Target::Bayar)
        return;
    setTargetText(text);
}

void PaymentPanel::onAmountEdited(const QString& text) {
    // textEdited fires only for user edits, not for setText, so writing the cleaned text back does
    // not loop. Pasting "Rp 12.500" stores "12500", cut to kMaxDigits characters.
    setTargetText(onlyDigits(text).left(kMaxDigits));
}

// Backspace on an empty text leaves it empty, and C clears it. A digit is ignored once the text
// already has kMaxDigits characters. Leading zeros are kept as typed: "0" then "5" stores "05",
// which parses to 5.
void PaymentPanel::tekanNumpad(const QString& key) {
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

void PaymentPanel::tambahUang(qint64 amount) {
    // Adds to the current parsed amount: "12000" plus 5000 gives "17000", and an empty text plus
    // 5000 gives "5000".
    setUangText(QString::number(uangValue() + amount));
}

void PaymentPanel::uangPas() {
    // Sets the money handed over to exactly the amount due, so the change comes to 0.
    if (m_transaksi)
        setUangText(QString::number(m_transaksi->totalAkhir()));
}

// Returns early when the controller's value equals the local value clamped to 0..kMaxUangBayar.
// This keeps the cashier's own text, such as "05", or an amount above the cap if the controller
// holds the capped figure. Otherwise the local text is replaced, with 0 becoming an empty text.
// The field is rewritten only while the money target is active.
void PaymentPanel::followUangBayar() {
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

// Same as followUangBayar for the discount, with the local value clamped to 0..100 for the
// comparison. The change box is not redrawn because it depends only on the money and the total.
void PaymentPanel::followDiskonPersen() {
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

void PaymentPanel::refreshCart() {
    refreshBayarButton();
    refreshTotals();
}

void PaymentPanel::refreshTotals() {
    if (!m_transaksi)
        return;
    const TransaksiController& t = *m_transaksi;
    m_totalAmount->setText(formatRupiah(t.totalAkhir()));
    // After a refusal or a failure the controller keeps the service's last figures while the
    // amount due is the local one: only the local percentage discount belongs to that.
    const bool server = t.useServerCalculation();
    // In local mode the discount line is the gap between the gross and the amount due. For
    // example, totalHarga 100000 and totalAkhir 90000 give a discount of 10000, while promo and
    // PPN stay 0 and hidden.
    const qint64 diskon = server ? t.diskonNominal() : t.totalHarga() - t.totalAkhir();
    const qint64 promo = server ? t.promoNominal() : 0;
    const qint64 ppn = server ? t.ppnNominal() : 0;
    m_diskonLine->setText(QStringLiteral("Diskon: -") + formatRupiah(diskon));
    m_diskonLine->setVisible(diskon > 0);
    m_promoLine->setText(QStringLiteral("Promo: -") + formatRupiah(promo));
    m_promoLine->setVisible(promo > 0);
    m_ppnLine->setText(QStringLiteral("PPN: +") + formatRupiah(ppn));
    m_ppnLine->setVisible(ppn > 0);
    // The box of detail lines shows when any of the three amounts is positive. In server mode it
    // also shows when promoTerpakai() is true, even if every line in it is hidden.
    m_totalLines->setVisible((server && t.promoTerpakai()) || ppn > 0 || diskon > 0);
    refreshChange();
}

// A zero value shows the "Ketik nominal..." hint in the smaller, muted style while the field has
// focus, and "0" otherwise. Other values are shown formatted. The active property is changed and
// repolished only when it flips, because a style sheet only applies a new property value after a
// repolish.
void PaymentPanel::refreshAmountDisplay() {
    const qint64 value = parseAmount(targetText());
    const bool active = m_amountField->hasFocus();
    if (value == 0)
        m_amountText->setText(active ? QStringLiteral("Ketik nominal...") : QStringLiteral("0"));
    else
        m_amountText->setText(formatRupiah(value));
    m_amountText->setStyleSheet(Theme::css(
        value == 0 && active ? QStringLiteral("color: @outline; background: transparent;")
                             : QStringLiteral("color: @onSurface; background: transparent;")));
    m_amountText->setFont(value == 0 && active ? Theme::font(18, QFont::Medium)
                                               : Theme::font(26, QFont::Bold));
    m_amountKeyboard->setVisible(active);
    if (m_amountDisplay->property("active").toBool() != active) {
        m_amountDisplay->setProperty("active", active);
        Theme::repolish(m_amountDisplay);
    }
}

// For example, 100000 handed over against a total of 87500 gives d = 12500, shown as Kembalian.
// 50000 gives d = -37500, shown as Kurang Bayar 37500. The box is hidden while nothing is entered
// or there is no controller.
void PaymentPanel::refreshChange() {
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
        // The labels are repolished too, because their colour rule depends on the box's kurang
        // property.
        Theme::repolish(m_changeBox);
        for (QLabel* label : {m_changeLabel, m_changeAmount})
            Theme::repolish(label);
    }
    m_changeBox->show();
}

// The inner block releases this blocker before refreshMemberChoice takes its own. Members without
// an id_member are left out. Item 0, the no-member entry, has no data.
void PaymentPanel::refreshMembers() {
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

void PaymentPanel::refreshMemberChoice() {
    if (!m_transaksi)
        return;
    const std::optional<qint64> id = m_transaksi->selectedMemberId();
    // findData gives -1 when the chosen member is not in the list, and max(0, …) then falls back
    // to item 0. A nullopt id also selects item 0.
    const int index = id ? m_memberChoice->findData(QVariant::fromValue(*id)) : 0;
    // Keeps this selection from being sent back to the controller through currentIndexChanged.
    const QSignalBlocker blocker(m_memberChoice);
    m_memberChoice->setCurrentIndex(std::max(0, index));
}

void PaymentPanel::refreshPaymentError() {
    const QString text = m_transaksi ? m_transaksi->paymentError() : QString();
    m_paymentError->setText(text);
    m_paymentError->setVisible(!text.isEmpty());
}

void PaymentPanel::refreshBayarButton() {
    // BAYAR needs a controller and at least one cart line.
    const bool ready = m_transaksi && !m_transaksi->cart().isEmpty();
    // While a sale is being completed a second press would only be ignored.
    m_bayar->setEnabled(ready && !m_transaksi->isProcessing());
}

// m_bayar is not in this list; refreshBayarButton handles it. The quick row and the numpad are
// disabled as whole containers, which disables their buttons too.
void PaymentPanel::refreshProcessing() {
    refreshBayarButton();
    // While BAYAR runs, the payment inputs are what the cashier confirmed.
    const bool frozen = m_transaksi && m_transaksi->isProcessing();
    const QList<QWidget*> inputs{m_memberChoice, m_promoField,  m_targetBayar, m_targetDiskon,
                                 m_quickRow,     m_amountField, m_numpad};
    for (QWidget* input : inputs)
        input->setEnabled(!frozen);
}

// --- Actions --------------------------------------------------------------------------------

void PaymentPanel::bayar() {
    // Starts the coroutine and drops the returned task without waiting for it.
    prosesBayar();
}

QCoro::Task<void> PaymentPanel::prosesBayar() {
    // Checks run in order. No controller: do nothing. Empty cart: warn. Sale already running:
    // return silently. Money handed over below the amount due: warn. The comparison uses the
    // uncapped typed amount.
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
    // Sends the screen's final money, discount and promo to the controller just before the sale,
    // so it is processed with exactly what the cashier sees.
    transaksi->setUangBayar(uangValue());
    transaksi->setDiskonPersen(diskonValue());
    transaksi->setKodePromo(m_promoField->text());

    // The panel may be destroyed while the sale is awaited; self turns null in that case, and no
    // member is touched after it.
    QPointer<PaymentPanel> self(this);
    // Nobody awaits this task, so nothing may escape it.
    try {
        co_await transaksi->prosesTransaksi();
    } catch (const std::exception& e) {
        // The failure is only logged here; the code below still runs.
        qDebug().noquote() << "[Transaksi] prosesTransaksi failed:" << errorText(e);
    }
    if (!self)
        co_return;
    // The amounts and promo are cleared whether or not the sale went through.
    m_uangText.clear();
    m_diskonText.clear();
    // m_transaksi is read again here because the controller may have been replaced or removed
    // during the await.
    if (m_transaksi) {
        m_transaksi->setUangBayar(0);
        m_transaksi->setDiskonPersen(0);
    }
    m_amountField->clear();
    // Clearing the promo field emits textChanged, which sends an empty code to the controller. The
    // amount field's clear() sends nothing, because it emits no textEdited.
    m_promoField->clear();
    refreshAmountDisplay();
    refreshChange();
}
