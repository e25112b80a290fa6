#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The red notification of a failed login: an error symbol, the title "Login Gagal" in bold and
// the reason under it. It floats at the top of the login screen and goes away by itself after
// a few seconds, or when clicked. A new failure replaces the text and starts the time again.
class LoginFailedNotice final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayMs = 4000;

    explicit LoginFailedNotice(QWidget* host);

    static QString title() { return QStringLiteral("Login Gagal"); }
    QString message() const;

    void showMessage(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_message = nullptr;
    QTimer m_timer;
};
