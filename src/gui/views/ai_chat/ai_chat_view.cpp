/*
 * Builds the assistant chat screen and keeps it in step with an AiChatController, which the
 * constructor puts into the ServiceRegistry and the destructor removes again only if it is still
 * the registered one. The constructor stacks the app bar, a row of quick-reply chips, the message
 * list and the input bar, then wires the controller's signals to the view. messagesChanged extends
 * or rebuilds the bubble tiles, and isTypingChanged toggles the typing bubble and the send
 * button's spinner. scrollBottomRequested animates the list to its end, and inputTextChanged
 * mirrors the controller's text into the field. Input flows the other way: every edit goes to
 * setInputText, and Enter, the send button or a chip calls send. One event filter serves the input
 * field, the chip row's viewport and the list's viewport.
 */
#include "gui/views/ai_chat/ai_chat_view.h"

#include "core/controllers/ai_chat_controller.h"
#include "core/registry/service_registry.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/chat_bubbles.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/scroll_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Side of the square send button in pixels; fitInput also uses it as the input field's minimum
// height, so field and button line up at the bar's bottom edge.
constexpr int kSendSize = 44;

// The badge and the two lines of the app bar's title.
QWidget* buildTitle() {
    auto* title = new QWidget();
    title->setObjectName(QStringLiteral("chatTitle"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* badge = new QLabel(title);
    badge->setObjectName(QStringLiteral("chatBadge"));
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // A translucent white circle: the 18 px radius is half of the 36 px badge.
    badge->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 46); border-radius: 18px;"));
    badge->setPixmap(
        Theme::namedIcon(QStringLiteral("auto_awesome"), Qt::white, 20).pixmap(20, 20));
    row->addWidget(badge);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(0);
    // Stretches above and below the two labels centre them vertically in the row.
    lines->addStretch(1);
    auto* name = new QLabel(QStringLiteral("Velbo AI"), title);
    name->setObjectName(QStringLiteral("chatTitleName"));
    name->setFont(Theme::font(17, QFont::DemiBold));
    Theme::setTextColor(name, Qt::white);
    lines->addWidget(name);
    auto* subtitle = new QLabel(AiChatView::subtitle(), title);
    subtitle->setObjectName(QStringLiteral("chatSubtitle"));
    subtitle->setFont(Theme::font(12, QFont::Normal));
    // White with alpha 210 of 255, a little dimmer than the name above it.
    Theme::setTextColor(subtitle, QColor(255, 255, 255, 210));
    lines->addWidget(subtitle);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    return title;
}

} // namespace

AiChatView::AiChatView(ServiceRegistry& registry, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_navigator(navigator) {
    setObjectName(QStringLiteral("aiChatView"));
    // Without WA_StyledBackground a plain QWidget would not paint the #aiChatView background rule.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(QStringLiteral("#aiChatView { background: @background; }")));
    // A fresh conversation on screen; the service keeps the context of earlier visits.
    m_controller = &m_registry.put(std::make_unique<AiChatController>(m_registry));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Velbo AI"), this);
    // The back button and the Escape shortcut both go through goBack, which pops only when this
    // screen is on top.
    connect(m_appBar->addBackButton(), &QToolButton::clicked, this, &AiChatView::goBack);
    m_appBar->setTitleWidget(buildTitle());
    QToolButton* clear = GlyphIcon::toolButton(
        GlyphIcon::Glyph::Refresh, Qt::white, QStringLiteral("Bersihkan chat"),
        QStringLiteral("clearChatButton"), m_appBar, 24, false);
    m_appBar->addTrailingWidget(clear);
    // Cleared straight on the controller; the view learns of it through messagesChanged, where
    // showMessages drops every tile once the shown messages no longer match the list's start.
    connect(clear, &QToolButton::clicked, m_controller, &AiChatController::clearChat);
    column->addWidget(m_appBar);
    column->addWidget(buildQuickReplies());
    // Stretch factor 1 gives the message list all the spare height.
    column->addWidget(buildMessageList(), 1);
    column->addWidget(buildInputBar());

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Fires only while the focus is inside this view, not on whatever screen is shown elsewhere.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AiChatView::goBack);

    connect(m_controller, &AiChatController::messagesChanged, this, &AiChatView::showMessages);
    connect(m_controller, &AiChatController::isTypingChanged, this, &AiChatView::showTyping);
    connect(m_controller, &AiChatController::scrollBottomRequested, this, &AiChatView::scrollToEnd);
    connect(m_controller, &AiChatController::inputTextChanged, this, [this](const QString& text) {
        // setPlainText would emit textChanged, which calls setInputText back and resets the
        // cursor; comparing first stops that echo when the text already matches.
        if (m_input->toPlainText() != text)
            m_input->setPlainText(text);
    });
    // The signals report only later changes, so the controller's current messages and typing state
    // are drawn once here.
    showMessages();
    showTyping(m_controller->isTyping());
}

AiChatView::~AiChatView() {
    // The controller belongs to this screen; a newer screen may have put its own meanwhile.
    if (m_registry.find<AiChatController>() == m_controller)
        m_registry.remove<AiChatController>();
}

QWidget* AiChatView::buildQuickReplies() {
    auto* area = new ScrollArea(this);
    // Kept for the event filter, which tells the chip row's viewport apart from the list's.
    m_quickReplies = area;
    area->setObjectName(QStringLiteral("quickReplies"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar under the chips: on a narrow window the row scrolls with the wheel, and to a chip
    // that takes the keyboard focus.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter turns wheel turns over the chips into horizontal scrolling.
    area->viewport()->installEventFilter(this);
    area->setAttribute(Qt::WA_StyledBackground, true);
    // A corner radius above half the chip's height would be drawn square.
    area->setStyleSheet(Theme::css(QStringLiteral(
        "#quickReplies { background: white; border-bottom: 1px solid @outlineVariant; } "
        "#quickRepliesRow { background: white; } "
        "#quickRepliesRow QPushButton { background: @seedTint; color: @seed; "
        "border: 1px solid @seedContainer; border-radius: 14px; padding: 6px 14px; "
        "font-size: 13px; font-weight: 500; } "
        "#quickRepliesRow QPushButton:hover { background: @seedContainer; } "
        "#quickRepliesRow QPushButton:focus { border: 1px solid @seed; }")));
    auto* row = new QWidget(area);
    row->setObjectName(QStringLiteral("quickRepliesRow"));
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(12, 10, 12, 10);
    chips->setSpacing(8);
    const QStringList replies = AiChatController::quickReplies();
    for (int i = 0; i < replies.size(); ++i) {
        auto* chip = new QPushButton(replies.at(i), row);
        chip->setObjectName(QStringLiteral("quickReply_%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        const QString text = replies.at(i);
        // The chip's text is copied into the lambda, so a click sends exactly the label shown.
        connect(chip, &QPushButton::clicked, this, [this, text] { m_controller->send(text); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    area->setWidget(row);
    // Fixed to one row's hinted height; with the vertical bar off, the area never takes more room
    // than the chips need.
    area->setFixedHeight(row->sizeHint().height());
    return area;
}

QWidget* AiChatView::buildMessageList() {
    m_list = new ScrollArea(this);
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the bubbles do not jump sideways when the list first overflows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Viewport and content stay unfilled so the screen's @background shows behind the bubbles.
    m_list->viewport()->setAutoFillBackground(false);
    // The filter resizes every bubble when the viewport's width changes.
    m_list->viewport()->installEventFilter(this);
    m_listContent = new QWidget(m_list);
    m_listContent->setObjectName(QStringLiteral("messageListContent"));
    m_listContent->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_listContent);
    // 16 px on each side: this is why bubble widths elsewhere are the viewport width minus 32.
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(12);
    // Order in the layout is tiles, then the typing bubble, then the stretch that holds everything
    // at the top; showMessages inserts new tiles just before the typing bubble.
    m_typing = new TypingBubble(m_listContent);
    m_typing->hide();
    m_listLayout->addWidget(m_typing);
    m_listLayout->addStretch(1);
    m_list->setWidget(m_listContent);
    return m_list;
}

QWidget* AiChatView::buildInputBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("inputBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(Theme::css(QStringLiteral(
        "#inputBar { background: white; border-top: 1px solid @outlineVariant; } "
        "#chatInput { background: @background; border: 1px solid @outlineVariant; "
        "border-radius: 20px; padding: 6px 12px; font-size: 14px; color: @onSurface; } "
        "#chatInput:focus { border: 1px solid @seed; } "
        "#sendButton { background: @seed; border: none; border-radius: 22px; padding: 0; } "
        "#sendButton:hover { background: @seedHover; } "
        "#sendButton:focus { border: 2px solid @seedContainer; } "
        "#sendButton:disabled { background: #BCCFDF; }")));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    m_input = new QPlainTextEdit(bar);
    m_input->setObjectName(QStringLiteral("chatInput"));
    m_input->setAccessibleName(inputHint());
    m_input->setPlaceholderText(inputHint());
    // Tab moves the focus on instead of typing a tab character.
    m_input->setTabChangesFocus(true);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // fitInput adds this margin twice, once above and once below the text.
    m_input->document()->setDocumentMargin(2);
    // The filter handles Enter and refits the height when the style sheet's font or padding
    // arrive.
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_controller->setInputText(m_input->toPlainText());
        fitInput();
    });
    // Bottom-aligned so that, as the field grows, the send button stays beside its last line.
    row->addWidget(m_input, 1, Qt::AlignBottom);

    m_send = new QPushButton(bar);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setAccessibleName(QStringLiteral("Kirim"));
    m_send->setToolTip(QStringLiteral("Kirim"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setFixedSize(kSendSize, kSendSize);
    m_send->setIcon(GlyphIcon::icon(GlyphIcon::Glyph::Send, Qt::white, 20));
    m_send->setIconSize(QSize(20, 20));
    connect(m_send, &QPushButton::clicked, this, &AiChatView::sendInput);
    // A child of the button, centred by hand: (44 - 18) / 2 = 13 px from the left and top.
    m_sendSpinner = new BusySpinner(18, m_send);
    m_sendSpinner->setObjectName(QStringLiteral("sendSpinner"));
    m_sendSpinner->setColor(Qt::white);
    m_sendSpinner->move((kSendSize - 18) / 2, (kSendSize - 18) / 2);
    m_sendSpinner->hide();
    row->addWidget(m_send, 0, Qt::AlignBottom);
    // A first measurement; eventFilter measures again once the style sheet is applied.
    fitInput();
    return bar;
}

void AiChatView::fitInput() {
    // One to four lines high; beyond that the field scrolls.
    const QFontMetrics metrics(m_input->font());
    // Visual lines, not paragraphs: each block counts its wrapped lines, and a block not laid out
    // yet counts as one. Three paragraphs, one wrapped to two lines, give 4.
    int lines = 0;
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    // Capped at kInputMaxLines (4), so a long text stops the field from growing further.
    lines = qBound(1, lines, kInputMaxLines);
    const QMargins margins = m_input->contentsMargins();
    // A few pixels over the sum: the field lays out lines at fractional heights, and a fourth
    // line cut by a pixel would already scroll.
    constexpr int roundingRoom = 4;
    // With, say, a line spacing of 17 px and no contents margins, two lines give 2 * 17 + 2 * 2 +
    // 4 = 42, below 44, so the field keeps the send button's height.
    const int height = lines * metrics.lineSpacing() + margins.top() + margins.bottom() +
                       2 * int(m_input->document()->documentMargin()) + roundingRoom;
    m_input->setFixedHeight(qMax(kSendSize, height));
    // The scroll bar appears only at the cap, where the text can run past the visible lines.
    m_input->setVerticalScrollBarPolicy(lines >= kInputMaxLines ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
}

bool AiChatView::eventFilter(QObject* watched, QEvent* event) {
    // The style sheet's font and padding arrive when the field is first polished: measured
    // before that, the field would grow as soon as the first key is pressed.
    if (watched == m_input &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitInput();
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter sends; Shift+Enter starts a new line.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            sendInput();
            // Consumed so the field does not also insert a line break.
            return true;
        }
    }
    // The horizontal delta is used when the device gives one, otherwise the vertical one;
    // subtracting makes a downward turn (negative delta) scroll right. The event is consumed so
    // nothing else scrolls.
    if (watched == m_quickReplies->viewport() && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QScrollBar* bar = m_quickReplies->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        return true;
    }
    // m_list is still null for events reaching the filter while the chip row is built before the
    // list.
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize) {
        const int width = m_list->viewport()->width() - 32;
        for (BubbleTile* tile : std::as_const(m_tiles))
            tile->setListWidth(width);
    }
    // Nothing here except Enter and the chip-row wheel is consumed; every other event goes on as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void AiChatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Ready to type at once.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        // Deferred until the show has finished; the QPointer and the field as context object skip
        // the call if the field is gone by then.
        QTimer::singleShot(0, m_input, [input = QPointer<QPlainTextEdit>(m_input)] {
            if (input)
                input->setFocus(Qt::OtherFocusReason);
        });
    }
}

void AiChatView::sendInput() {
    // Sends the field's whole text, newlines included; the view itself neither trims nor clears
    // it.
    m_controller->send(m_input->toPlainText());
}

void AiChatView::showMessages() {
    const QList<AiChatController::Msg>& messages = m_controller->messages();
    // Bubbles are only ever added at the end, except when the chat is cleared: keep the ones
    // already built while they still match.
    bool keep = m_tiles.size() <= messages.size();
    for (int i = 0; keep && i < m_tiles.size(); ++i)
        keep = m_tiles.at(i)->message() == messages.at(i);
    if (!keep) {
        // deleteLater only schedules the deletion, so the pointers stay valid for removing the
        // tiles from the layout in the next loop.
        for (BubbleTile* tile : std::as_const(m_tiles))
            tile->deleteLater();
        for (BubbleTile* tile : std::as_const(m_tiles))
            m_listLayout->removeWidget(tile);
        m_tiles.clear();
    }
    const int width = m_list->viewport()->width() - 32;
    for (qsizetype i = m_tiles.size(); i < messages.size(); ++i) {
        const AiChatController::Msg& message = messages.at(i);
        // opensRun decides whether this bubble shows the avatar.
        auto* tile = new BubbleTile(message, opensRun(messages, i), m_listContent);
        tile->setListWidth(width);
        // Before the typing indicator, which is always the last item.
        m_listLayout->insertWidget(m_listLayout->indexOf(m_typing), tile);
        m_tiles.append(tile);
    }
}

void AiChatView::showTyping(bool typing) {
    m_typing->setVisible(typing);
    // While an answer is awaited the button is disabled and its icon gives way to the spinner;
    // both come back when typing ends.
    m_send->setEnabled(!typing);
    m_send->setIcon(typing ? QIcon() : GlyphIcon::icon(GlyphIcon::Glyph::Send, Qt::white, 20));
    m_sendSpinner->setVisible(typing);
}

void AiChatView::scrollToEnd() {
    // While hidden, nothing is scrolled.
    if (!m_list->isVisible())
        return;
    QScrollBar* bar = m_list->verticalScrollBar();
    // A new request cuts the running scroll short; DeleteWhenStopped frees it, and the QPointer
    // then reads null.
    if (m_scroll)
        m_scroll->stop();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    // The end is the bar's maximum at the moment of the request.
    animation->setEndValue(bar->maximum());
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AiChatView::goBack() {
    // Guarded so a call while another screen is on top never pops that other screen.
    if (m_navigator.top() == this)
        m_navigator.pop();
}
