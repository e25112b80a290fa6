#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

// A soft shadow under a floating widget: a sibling placed just beneath it that follows its
// place, size and visibility. The shadow is drawn once, into a tile cut in nine for any size. A
// graphics effect blurs its widget again on every repaint of the contents, which made each key
// typed into the till's search cost tens of milliseconds once the suggestion list was open.
class DropShadow final : public QWidget {
    Q_OBJECT
public:
    // `target` must already have its parent. `blur` is how far the shadow fades out around the
    // target, `cornerRadius` the target's own.
    DropShadow(QWidget* target, int blur, QPoint offset, const QColor& color, int cornerRadius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    QPixmap drawTile() const;

    QWidget* m_target;
    int m_blur;
    QPoint m_offset;
    QColor m_color;
    int m_cornerRadius;
    QPixmap m_tile;
};
