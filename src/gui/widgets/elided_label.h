#pragma once

#include <QFrame>

// One line of text cut with an ellipsis when it does not fit; the whole text is its tooltip.
class ElidedLabel final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The text as drawn at the current width.
    QString shownText() const;
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width of the whole text, measured once per text and font: layouts ask for the size
    // hints several times after each change.
    int textWidth() const;

    QString m_text;
    mutable int m_textWidth = -1;
    QColor m_color;
};
