#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QWidget>

class QPainter;

// A short text in a rounded pill of its own colour: stock badges ("HABIS", "TIPIS"), sales tags,
// category and brand chips, the stock pill. It paints itself, so long lists of rows stay cheap.
class BadgeLabel final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QColor foreground READ foreground)
    Q_PROPERTY(QColor background READ background)
public:
    BadgeLabel(const QString& text, const QColor& foreground, const QColor& background,
               QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    void setText(const QString& text);
    void setColors(const QColor& foreground, const QColor& background);
    // Bold, a little larger and with more room, for the stock pill.
    void setStrong(bool strong);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The badge's look for lists that paint their rows themselves: the font, the size a text
    // needs in it, and the pill behind the text. The text goes in the middle of the pill, drawn
    // with antialiasing on, as the badge draws it.
    static QFont badgeFont(bool strong = false);
    static QSize badgeSize(int textWidth, const QFontMetrics& metrics, bool strong = false);
    static void paintPill(QPainter& painter, const QRect& box, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_foreground;
    QColor m_background;
    bool m_strong = false;
};
