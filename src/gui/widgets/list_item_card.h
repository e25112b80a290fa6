#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One entry of a card list (a category, a member, a supplier): a round badge at the left, the
// name with detail lines under it, and the "Edit" and "Hapus" icon buttons at the right.
class ListItemCard final : public QFrame {
    Q_OBJECT
public:
    // Takes ownership of `leading`.
    ListItemCard(QWidget* leading, const QString& title, const QStringList& details,
                 QWidget* parent = nullptr);

    QString title() const;
    QStringList details() const { return m_details; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

    // A round badge with a pictogram, and one with a number.
    static QLabel* glyphAvatar(GlyphIcon::Glyph glyph, const QColor& foreground,
                               const QColor& background, QWidget* parent = nullptr);
    static QLabel* numberAvatar(int number, QWidget* parent = nullptr);

private:
    // One detail line; a leading symbol is a picture made once, not text.
    QHBoxLayout* detailLine(const QString& detail);

    QLabel* m_title = nullptr;
    QStringList m_details;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};
