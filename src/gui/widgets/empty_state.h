#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QWidget>

class QLabel;
class QPushButton;

// What a list shows when there is nothing to list: a large grey pictogram, a line of text and,
// when given, a button (for example "Tambah Sekarang").
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    EmptyState(GlyphIcon::Glyph glyph, const QString& text, const QString& buttonText = {},
               QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Null when the state has no button.
    QPushButton* button() const { return m_button; }

private:
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
};
