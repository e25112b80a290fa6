#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The top of a catalogue page: a tinted tile with the page's pictogram, the title with a
// subtitle under it, and the page's buttons at the right.
class PageHeader final : public QWidget {
    Q_OBJECT
public:
    PageHeader(GlyphIcon::Glyph glyph, const QString& title, const QString& subtitle,
               QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    // Appends a control at the right end.
    void addTrailingWidget(QWidget* widget);

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_trailing = nullptr;
};
