#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

class QLabel;

// One action of a list of choices: a square tinted in the action's colour with its symbol, the
// title over a grey description, and a chevron at the end; the whole tile is one button.
class DataTile final : public QPushButton {
    Q_OBJECT
public:
    DataTile(const QIcon& icon, const QColor& color, const QString& title,
             const QString& description, QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    // The title is drawn in the theme's text colour unless set here.
    void setTitleColor(const QColor& color);

private:
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};
