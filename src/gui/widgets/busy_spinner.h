#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small turning arc shown while something loads. It turns only while visible.
class BusySpinner final : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int diameter = 20, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    QColor m_color;
    int m_diameter;
    int m_angle = 0;
};
