#pragma once

#include <QLineEdit>

class QLabel;

// A money input field: only digits are kept, thousands are grouped with "." as the user types
// or pastes, and the caret stays at the end. It holds amounts of 0 and above; an empty field
// means 0. An optional "Rp " label can stand before the digits.
class MoneyLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyLineEdit(QWidget* parent = nullptr);

    // The amount shown (0 for an empty field).
    qint64 value() const;
    // Shows `amount` grouped; 0 leaves the field empty.
    void setValue(qint64 amount);

    void setPrefixVisible(bool visible);
    // Tapping the field while it holds exactly "0" empties it, ready for the amount.
    void setClearsZeroOnTap(bool clears) { m_clearsZeroOnTap = clears; }
    bool isPrefixVisible() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutPrefix();

    QLabel* m_prefix = nullptr;
    QMargins m_baseMargins;
    bool m_clearsZeroOnTap = false;
};
