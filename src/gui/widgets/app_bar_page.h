#pragma once

#include <QWidget>

class AppBar;

// A screen made of an AppBar over a body widget on the theme's background.
class AppBarPage final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `body`.
    AppBarPage(const QString& title, QWidget* body, QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }
    QWidget* body() const { return m_body; }

private:
    AppBar* m_appBar = nullptr;
    QWidget* m_body = nullptr;
};
