#pragma once

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a page: seed-coloured, no shadow, the title in white aligned to the
// left, an optional leading button (back) and white action icons on the right.
class AppBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);

    // A white "back" arrow before the title; returns it so the page can connect it.
    QToolButton* addBackButton(const QString& accessibleName = QStringLiteral("Kembali"));
    // An icon-only action at the right end. `svgPath` is drawn in white; `accessibleName` is
    // also its tooltip.
    QToolButton* addAction(const QString& svgPath, const QString& accessibleName,
                           const QString& objectName);
    // Any widget at the right end (a status indicator, a menu button).
    void addTrailingWidget(QWidget* widget);
    // Shows `widget` in the title's place (a title with a subtitle or a badge); title() keeps
    // the plain title for tests and screen readers.
    void setTitleWidget(QWidget* widget);

private:
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_title = nullptr;
    int m_leadingCount = 0;
};
