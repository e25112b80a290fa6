#pragma once

#include <QFrame>

// A white rounded panel that groups a form or a list on the light background. Its look comes
// from the theme's style sheet (the "Card" selector).
class Card final : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
};
