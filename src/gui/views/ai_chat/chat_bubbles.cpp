/*
 * Builds the pieces of one chat list: text with light emphasis laid out in a QTextDocument, round
 * avatars, message tiles and the typing indicator. A BubbleTile nests a ChatText inside a
 * BubbleFrame, and setListWidth passes a width down to ChatText::setMaxWidth, which fixes the text
 * widget's size so the surrounding layouts fit the frame and the tile around it. A TypingBubble
 * owns the indicator's only animation; each tick folds the value into m_phase and repaints the
 * three TypingDots, which read their opacity back through opacityOf instead of keeping state of
 * their own.
 */
#include "gui/views/ai_chat/chat_bubbles.h"

#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_fab.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Radius of both bottom corners and of the top corner away from the avatar.
constexpr int kBubbleRadius = 16;
// The corner next to the avatar is nearly square, so the bubble points at its speaker.
constexpr int kBubbleTail = 4;
// Inner padding between the bubble's edge and its text; setListWidth subtracts the horizontal one
// twice to get the text width.
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 10;
// The share of the list's width a bubble may take, and the most it takes on a wide window.
constexpr qreal kBubbleShare = 0.75;
// Also the width ChatText starts with, before any list width is known.
constexpr int kBubbleMaxWidth = 640;

// The font shared by the document and the line-height sum. At a logical 96 dpi, 13.5 px becomes
// 13.5 × 72 / 96 = 10.125 pt; at 144 dpi it becomes 6.75 pt. Either way the text is 13.5 logical
// pixels high.
QFont bubbleFont(const QWidget* widget) {
    QFont font(Theme::fontFamily());
    // Fractional pixel sizes are set through points at the widget's resolution.
    font.setPointSizeF(ChatText::kPixelSize * 72.0 / widget->logicalDpiY());
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A rounded rectangle with one corner nearly square.
QPainterPath bubblePath(const QRectF& rect, bool tailLeft) {
    // Traced clockwise from the end of the top-left corner. Each corner is a quadratic curve whose
    // control point is the rectangle's own corner, so a radius of 16 bends the edge over 16 px on
    // each side. With tailLeft true the top-left corner gets 4 and the top-right 16; the bottom
    // corners always get 16.
    QPainterPath path;
    const qreal r = kBubbleRadius;
    const qreal t = kBubbleTail;
    const qreal topLeft = tailLeft ? t : r;
    const qreal topRight = tailLeft ? r : t;
    path.moveTo(rect.left() + topLeft, rect.top());
    path.lineTo(rect.right() - topRight, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + topRight));
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - r, rect.bottom()));
    path.lineTo(rect.left() + r, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - r));
    path.lineTo(rect.left(), rect.top() + topLeft);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + topLeft, rect.top()));
    return path;
}

// The bubble's background: filled, with a hairline for the white ones.
class BubbleFrame final : public QWidget {
public:
    // Fill, outline and tail side are fixed at construction. BubbleTile passes outlined and
    // tailLeft both true for assistant bubbles and both false for the user's. TypingBubble passes
    // true for both.
    BubbleFrame(const QColor& fill, bool outlined, bool tailLeft, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_outlined(outlined), m_tailLeft(tailLeft) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that a 1 px pen centred on the path stays inside the widget and
        // is not clipped at its edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(m_outlined ? QPen(Theme::outlineVariant(), 1) : Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawPath(bubblePath(box, m_tailLeft));
    }

private:
    QColor m_fill;
    bool m_outlined;
    bool m_tailLeft;
};

// Holds no animation state: each paint asks the owning TypingBubble for the opacity of its index,
// and the bubble's animation calls update on it every tick. The bubble pointer is not owned; the
// dot's parent is a frame inside that bubble, so it is destroyed along with it.
class TypingDot final : public QWidget {
public:
    static constexpr int kSize = 8;
    TypingDot(const TypingBubble* bubble, int index, QWidget* parent)
        : QWidget(parent), m_bubble(bubble), m_index(index) {
        setFixedSize(kSize, kSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_bubble->opacityOf(m_index));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::seed());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const TypingBubble* m_bubble;
    int m_index;
};

} // namespace

// The pieces are parsed in the initializer list and then inserted into the document one run at a
// time. The accessible name keeps the raw text, asterisks included.
ChatText::ChatText(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), m_pieces(_buildText(text)) {
    setObjectName(QStringLiteral("chatText"));
    setAccessibleName(text);
    // No margin inside the document, so the widget's fixed size equals the laid-out text; the
    // bubble's padding comes from BubbleTile's inner layout.
    m_document.setDocumentMargin(0);
    const QFont font = bubbleFont(this);
    m_document.setDefaultFont(font);

    // ProportionalHeight takes a percentage of the font's own spacing, so the target of 1.55 ×
    // 13.5 = 20.925 px is divided by that spacing. With a 17 px spacing the format asks for about
    // 123 %.
    QTextBlockFormat block;
    // A line height of 1.55 times the text size, whatever the font's own line spacing.
    block.setLineHeight(100.0 * kLineHeight * kPixelSize / QFontMetricsF(font).lineSpacing(),
                        QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(&m_document);
    // Set on the document's first block before any text is inserted.
    cursor.setBlockFormat(block);
    for (const TextPiece& piece : std::as_const(m_pieces)) {
        QTextCharFormat format;
        format.setForeground(color);
        // A run's look comes only from the constructor's colour and the piece's two flags; the
        // text is inserted as plain characters.
        format.setFontWeight(piece.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(piece.italic);
        cursor.insertText(piece.text, format);
    }
    // The widest allowed bubble, until setListWidth narrows it.
    setMaxWidth(kBubbleMaxWidth);
}

// The alternatives are tried in order at each position: a double-asterisk pair (bold), a
// single-asterisk pair (italic), then a run without asterisks (plain). The lazy +? ends a span at
// its nearest closing mark, and DotMatchesEverything lets a span cross line breaks. A lone
// asterisk matches no alternative, so globalMatch steps past it and it is dropped. "a **b** *c*
// d*" gives "a " plain, "b" bold, " " plain, "c" italic and " d" plain. Empty text gives no
// pieces.
QList<TextPiece> ChatText::_buildText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\*(.+?)\\*\\*|\\*(.+?)\\*|([^*]+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QList<TextPiece> pieces;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // A group that took no part in the match starts at -1. Every alternative needs at least
        // one character, so the first group that started tells the piece's kind.
        if (match.capturedStart(1) >= 0)
            pieces.append({match.captured(1), true, false});
        else if (match.capturedStart(2) >= 0)
            pieces.append({match.captured(2), false, true});
        else
            pieces.append({match.captured(3), false, false});
    }
    return pieces;
}

// Wrapping is first switched off so that idealWidth measures the longest unbroken line. That
// width, rounded up with one pixel of slack, is capped by the given width and kept at least 1.
// Example: a 200.3 px line with a 400 px cap wraps at 202 and stays on one line. A 900 px line
// with a 452 px cap wraps at 452, and the widget is fixed to the widest wrapped line and to the
// document's height.
void ChatText::setMaxWidth(int width) {
    m_document.setTextWidth(-1);
    const int natural = static_cast<int>(std::ceil(m_document.idealWidth())) + 1;
    m_document.setTextWidth(qMax(1, qMin(natural, width)));
    setFixedSize(static_cast<int>(std::ceil(m_document.idealWidth())),
                 static_cast<int>(std::ceil(m_document.size().height())));
}

void ChatText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn at the widget's origin. With no margin and the size taken from the document, the text
    // fills the widget exactly.
    m_document.drawContents(&painter);
}

ChatAvatar::ChatAvatar(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(kind == Kind::Assistant ? QStringLiteral("assistantAvatar")
                                          : QStringLiteral("userAvatar"));
    setFixedSize(kSize, kSize);
}

// The assistant's disc runs diagonally from the seed colour to the FAB's gradient end; the user's
// is flat. The 18 px symbol is centred at an offset of (32 − 18) / 2 = 7.
void ChatAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool assistant = m_kind == Kind::Assistant;
    if (assistant) {
        QLinearGradient fill(0, 0, kSize, kSize);
        fill.setColorAt(0, Theme::seed());
        fill.setColorAt(1, AiFab::gradientEnd());
        painter.setBrush(fill);
    } else {
        painter.setBrush(Theme::seedContainer());
    }
    painter.drawEllipse(QRectF(rect()));
    const int icon = 18;
    const QIcon symbol = assistant
                             ? Theme::namedIcon(QStringLiteral("auto_awesome"), Qt::white, icon)
                             : Theme::namedIcon(QStringLiteral("person"), Theme::seed(), icon);
    symbol.paint(&painter, QRect((kSize - icon) / 2, (kSize - icon) / 2, icon, icon));
}

// Lays the tile out as a row: a column holding the bubble over its time, an avatar slot, and a
// stretch on the side away from the speaker. The error colour applies only to assistant text; a
// user message is always white on the seed colour.
BubbleTile::BubbleTile(const AiChatController::Msg& message, bool showAvatar, QWidget* parent)
    : QWidget(parent), m_message(message) {
    setObjectName(message.isUser() ? QStringLiteral("userBubble")
                                   : QStringLiteral("assistantBubble"));
    const bool user = message.isUser();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    QColor fill = Theme::surface();
    QColor ink = message.isError ? Theme::error() : Theme::onSurface();
    if (user) {
        fill = Theme::seed();
        ink = Qt::white;
    }
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Outline and left tail are both on for the assistant and both off for the user.
    m_bubble = new BubbleFrame(fill, !user, !user, this);
    m_bubble->setObjectName(QStringLiteral("bubble"));
    auto* inner = new QVBoxLayout(m_bubble);
    inner->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    m_text = new ChatText(message.text, ink, m_bubble);
    inner->addWidget(m_text);
    column->addWidget(m_bubble, 0, user ? Qt::AlignRight : Qt::AlignLeft);
    // HH is a 24-hour clock, so a message sent at 2:05 pm shows 14:05.
    auto* time = new QLabel(message.time.toString(QStringLiteral("HH:mm")), this);
    time->setObjectName(QStringLiteral("bubbleTime"));
    time->setFont(Theme::font(11, QFont::Normal));
    Theme::setTextColor(time, Theme::outline());
    column->addWidget(time, 0, user ? Qt::AlignRight : Qt::AlignLeft);

    // The avatar's place stays taken when it is not shown, so a run of bubbles lines up.
    auto* avatarSlot = new QVBoxLayout();
    avatarSlot->setContentsMargins(0, 0, 0, 0);
    // The user's avatar is always shown; showAvatar decides only for assistant messages.
    if (user || showAvatar) {
        m_avatar =
            new ChatAvatar(user ? ChatAvatar::Kind::User : ChatAvatar::Kind::Assistant, this);
        avatarSlot->addWidget(m_avatar);
    } else {
        auto* empty = new QWidget(this);
        empty->setFixedSize(ChatAvatar::kSize, ChatAvatar::kSize);
        avatarSlot->addWidget(empty);
    }
    // The stretch under the avatar keeps it at the top beside a tall bubble.
    avatarSlot->addStretch(1);
    // The free stretch pushes the user's bubble to the right edge and the assistant's to the left.
    if (user) {
        row->addStretch(1);
        row->addLayout(column);
        row->addLayout(avatarSlot);
    } else {
        row->addLayout(avatarSlot);
        row->addLayout(column);
        row->addStretch(1);
    }
}

// Bubble width is 75 % of the list, at most 640, and the text gets that minus both paddings, at
// least 80. A 600 px list gives 450 and text 422. A 1200 px list caps at 640, giving 612. A 100 px
// list gives 75 − 28 = 47, raised to 80.
void BubbleTile::setListWidth(int width) {
    const int bubble = qMin(kBubbleMaxWidth, static_cast<int>(width * kBubbleShare));
    m_text->setMaxWidth(qMax(80, bubble - 2 * kPaddingX));
}

// The avatar is aligned to the top and the outlined frame has its tail at the left, as on an
// assistant bubble. Each dot's parent is the frame, while the dot reads its opacity from this
// bubble.
TypingBubble::TypingBubble(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("typingBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* avatar = new ChatAvatar(ChatAvatar::Kind::Assistant, this);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* bubble = new BubbleFrame(Theme::surface(), true, true, this);
    bubble->setObjectName(QStringLiteral("bubble"));
    auto* dots = new QHBoxLayout(bubble);
    dots->setContentsMargins(16, 14, 16, 14);
    dots->setSpacing(5);
    for (int i = 0; i < 3; ++i) {
        auto* dot = new TypingDot(this, i, bubble);
        dot->setObjectName(QStringLiteral("typingDot_%1").arg(i));
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    row->addWidget(bubble);
    row->addStretch(1);
    setAccessibleName(QStringLiteral("Velbo sedang mengetik"));

    // Forward over one cycle and back over the next, continuously.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(2.0);
    m_animation.setDuration(2 * kCycleMs);
    m_animation.setLoopCount(-1);
    // Folds the 0 to 2 value into a forward and backward phase: 0.6 gives 0.6, and 1.4 gives 2.0 −
    // 1.4 = 0.6 on the way back. Every dot is repainted on each tick.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal position = value.toReal();
        m_phase = position <= 1.0 ? position : 2.0 - position;
        for (QWidget* dot : std::as_const(m_dots))
            dot->update();
    });
}

qreal TypingBubble::dotOpacity(int index, qreal phase) {
    const qreal start = qreal(index * kDotDelayMs) / kCycleMs;
    const qreal window = qreal(kDotWindowMs) / kCycleMs;
    const qreal local = qBound(0.0, (phase - start) / window, 1.0);
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return 0.25 + 0.75 * curve.valueForProgress(local);
}

// The animation runs only while the bubble is shown.
void TypingBubble::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation.start();
}

void TypingBubble::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopping resets the phase, so a bubble hidden mid-pulse paints all dots at the 0.25 floor
    // when shown again.
    m_animation.stop();
    m_phase = 0;
}
