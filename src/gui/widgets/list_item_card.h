#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One entry of a card list (a category, a member, a supplier, an expense): a round badge at the
// left, the name with detail lines under it, an optional amount, and two icon buttons at the
// right: "Edit" (or another first action) and "Hapus".
class ListItemCard final : public QFrame {
    Q_OBJECT
public:
    // The first button: its icon, accessible name (also the tooltip) and object name.
    struct Action {
        QIcon icon;
        QString name;
        QString objectName;
    };
    static Action editAction();

    // Takes ownership of `leading`. An empty `trailing` shows no amount.
    ListItemCard(QWidget* leading, const QString& title, const QStringList& details,
                 QWidget* parent = nullptr, const QString& trailing = {},
                 const Action& primary = editAction());

    QString title() const;
    QStringList details() const { return m_details; }
    QString trailing() const;
    // The first button ("editButton" unless another action was given).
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
    QLabel* m_trailing = nullptr;
    QStringList m_details;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};
