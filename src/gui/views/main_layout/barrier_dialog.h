#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A modal dialog shown as a white card in the middle of its window, over a dimmed barrier that
// covers the whole window. A click on the barrier or Escape closes it (reject) unless it is made
// undismissible. It is shown without blocking (open()), so tests drive it like any widget.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    // `host` is any widget of the window the dialog belongs to.
    explicit BarrierDialog(QWidget* host, int cardWidth = 420);
    ~BarrierDialog() override;

    QFrame* card() const { return m_card; }
    // The card's content, top to bottom.
    QVBoxLayout* cardLayout() const { return m_cardLayout; }

    bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

    // Covers the window and shows the dialog without waiting for it.
    void present();

    // The title row: an optional symbol in `color` and the title text.
    QLabel* addTitle(const QString& text, const QString& iconName = {},
                     const QColor& iconColor = {});
    // A paragraph of body text.
    QLabel* addText(const QString& text, const QString& objectName);
    // A right-aligned row for the dialog's buttons, created on first use.
    QPushButton* addButton(const QString& text, const QString& objectName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followHost();

    QWidget* m_hostWindow = nullptr;
    QFrame* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    bool m_dismissible = true;
};
