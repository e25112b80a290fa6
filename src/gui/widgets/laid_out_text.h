#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

// Texts laid out once per text, font and width, and drawn from that layout. Drawing a QString
// lays it out again on every paint, and measuring it lays it out once more: lists that repaint
// their rows on every key or scan keep their texts here instead.
class LaidOutTexts final {
public:
    // `text` in `font`; with a `width`, cut with an ellipsis when it does not fit in it.
    const QStaticText& get(const QString& text, const QFont& font, int width = -1);

    // Draws `text` in `box` as QPainter::drawText(box, alignment, ...) would place it. The
    // painter's font must be the one the text was laid out in.
    static void draw(QPainter& painter, const QRect& box, Qt::Alignment alignment,
                     const QStaticText& text);

private:
    QHash<QString, QStaticText> m_texts;
};
