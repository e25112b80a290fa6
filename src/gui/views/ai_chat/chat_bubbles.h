#pragma once

#include "core/controllers/ai_chat_controller.h"

#include <QList>
#include <QString>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;

// One run of a bubble's text with its emphasis.
struct TextPiece {
    QString text;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextPiece&) const = default;
};

// A bubble's text: "**bold**" and "*italic*" shown without their asterisks, every other
// character as it stands (line breaks, bullets); an asterisk that pairs with none is dropped.
// The server's text is never read as markup. Sized by setMaxWidth: as wide as its longest line,
// wrapped beyond that.
class ChatText final : public QWidget {
    Q_OBJECT
public:
    // Base style: 13.5 logical pixels with a line height of 1.55.
    static constexpr qreal kPixelSize = 13.5;
    static constexpr qreal kLineHeight = 1.55;

    ChatText(const QString& text, const QColor& color, QWidget* parent = nullptr);

    // The pieces of `text`, left to right.
    static QList<TextPiece> _buildText(const QString& text);

    // The text as shown, without the emphasis marks.
    QString shownText() const { return m_document.toPlainText(); }
    const QList<TextPiece>& pieces() const { return m_pieces; }
    void setMaxWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTextDocument m_document;
    QList<TextPiece> m_pieces;
};

// A round avatar: the assistant's sparkle or the user's person.
class ChatAvatar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    enum class Kind { Assistant, User };
    explicit ChatAvatar(Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

// One message: the user's at the right in the accent colour with the person avatar beside it,
// the assistant's at the left in white (red text for a failure), with the sparkle avatar only
// when it opens a run of assistant bubbles. Its time (hh:mm) under it.
class BubbleTile final : public QWidget {
    Q_OBJECT
public:
    BubbleTile(const AiChatController::Msg& message, bool showAvatar, QWidget* parent = nullptr);

    const AiChatController::Msg& message() const { return m_message; }
    bool showsAvatar() const { return m_avatar != nullptr; }
    ChatText* text() const { return m_text; }
    // The list's width; the bubble takes at most about three quarters of it.
    void setListWidth(int width);

private:
    AiChatController::Msg m_message;
    ChatAvatar* m_avatar = nullptr;
    QWidget* m_bubble = nullptr;
    ChatText* m_text = nullptr;
};

// Three dots pulsing one after the other while the assistant's answer is awaited.
class TypingBubble final : public QWidget {
    Q_OBJECT
public:
    // One cycle forward; it then runs back, and so on.
    static constexpr int kCycleMs = 900;
    static constexpr int kDotWindowMs = 500;
    static constexpr int kDotDelayMs = 180;

    explicit TypingBubble(QWidget* parent = nullptr);

    // Opacity of dot `index` (0 to 2) at `phase` (0 to 1) of the forward cycle: from 0.25 to 1.
    static qreal dotOpacity(int index, qreal phase);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    qreal opacityOf(int index) const { return dotOpacity(index, m_phase); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_animation;
    qreal m_phase = 0;
    QList<QWidget*> m_dots;
};
