#include "gui/widgets/search_field.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_buttons.h"

#include <QAction>

// Builds the field from the hint, a leading search icon and a trailing clear action that starts
// hidden. The clear action's button is named through nameActionButton, and triggering the action
// empties the text through QLineEdit::clear.
SearchField::SearchField(const QString& hint, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(hint);
    setAccessibleName(hint);
    addAction(Theme::namedIcon(QStringLiteral("search"), Theme::onSurfaceVariant()),
              QLineEdit::LeadingPosition);
    m_clear = addAction(Theme::namedIcon(QStringLiteral("close"), Theme::onSurfaceVariant()),
                        QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearchAction"));
    nameActionButton(this, m_clear, QStringLiteral("clearSearchButton"),
                     QStringLiteral("Hapus pencarian"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, &QLineEdit::clear);
}
