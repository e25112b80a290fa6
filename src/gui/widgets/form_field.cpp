/*
 * Stacks a caption, the given input and a hidden error label in one column with no margins.
 * setError sets the input's "error" property and re-polishes the input so style rules keyed on
 * that property apply. It also shows or hides the message. error() reads as empty while the label
 * is hidden.
 */
#include "gui/widgets/form_field.h"

#include "gui/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

FormField::FormField(const QString& label, QWidget* input, QWidget* parent)
    : QWidget(parent), m_input(input) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* caption = new QLabel(label, this);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    // As the buddy, the input receives focus through the caption's mnemonic.
    caption->setBuddy(input);
    column->addWidget(caption);

    input->setParent(this);
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(label);
    column->addWidget(input);

    m_error = new QLabel(this);
    m_error->setObjectName(input->objectName() + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("errorText"));
    m_error->hide();
    column->addWidget(m_error);
}

QString FormField::error() const {
    // A hidden label counts as no error, even if it still holds old text.
    return m_error->isHidden() ? QString() : m_error->text();
}

void FormField::setError(const QString& message) {
    m_input->setProperty("error", !message.isEmpty());
    Theme::repolish(m_input);
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}
