#include "gui/widgets/drop_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <qdrawutil.h>

DropShadow::DropShadow(QWidget* target, int blur, QPoint offset, const QColor& color,
                       int cornerRadius)
    : QWidget(target->parentWidget()), m_target(target), m_blur(blur), m_offset(offset),
      m_color(color), m_cornerRadius(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
    setVisible(target->isVisible());
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow();
            break;
        case QEvent::Show:
            follow();
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::ZOrderChange:
            stackUnder(m_target);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::follow() {
    setGeometry(
        m_target->geometry().adjusted(-m_blur, -m_blur, m_blur, m_blur).translated(m_offset));
    stackUnder(m_target);
}

QPixmap DropShadow::drawTile() const {
    // The corners and edges of the shadow for any size: a square as wide as two corners, cut
    // into nine parts when painted.
    const int margin = m_blur + m_cornerRadius;
    QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Rings that overlap more towards the middle: the alpha rises from the outer edge to the
    // target's own outline, which is close enough to a blur for a shadow this faint.
    QColor ring = m_color;
    ring.setAlphaF(m_color.alphaF() / m_blur);
    painter.setBrush(ring);
    const QRectF outline = QRectF(image.rect()).adjusted(m_blur, m_blur, -m_blur, -m_blur);
    for (int step = m_blur; step > 0; --step) {
        QPainterPath ringPath;
        const qreal grow = step;
        ringPath.addRoundedRect(outline.adjusted(-grow, -grow, grow, grow), m_cornerRadius + grow,
                                m_cornerRadius + grow);
        painter.drawPath(ringPath);
    }
    painter.end();
    return QPixmap::fromImage(image);
}

void DropShadow::paintEvent(QPaintEvent*) {
    if (m_tile.isNull())
        m_tile = drawTile();
    QPainter painter(this);
    const int margin = m_blur + m_cornerRadius;
    qDrawBorderPixmap(&painter, rect(), QMargins(margin, margin, margin, margin), m_tile);
}
