#pragma once

#include "gui/widgets/glyph_icon.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// A yes/no question before a destructive action: a title, the question, "Batal" and a red
// confirm button. It never runs a nested event loop: it is opened modal over its parent and
// reports the answer by its accepted()/rejected() signals.
class ConfirmDialog final : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmText,
                  QWidget* parent);

    // Opens the question over `parent` and deletes it once answered. `onYes` runs only when the
    // red button was pressed; closing the dialog any other way does nothing.
    static ConfirmDialog* ask(QWidget* parent, const QString& objectName, const QString& title,
                              const QString& message, const QString& confirmText,
                              std::function<void()> onYes);

    QString title() const;
    QString message() const;
    // A symbol before the title, for questions that are not about deleting something.
    void setTitleGlyph(GlyphIcon::Glyph glyph, const QColor& color);
    // Fills the confirm button in `color` instead of red.
    void setConfirmColor(const QColor& color);
    QPushButton* batalButton() const { return m_batal; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_batal = nullptr;
    QPushButton* m_confirm = nullptr;
};
