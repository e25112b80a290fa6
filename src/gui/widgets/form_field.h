#pragma once

#include <QWidget>

class QLabel;

// One input of a form: its label above, the input, and the refusal message under it (hidden
// while there is none). The input's accessible name is the label.
class FormField final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `input`. The message label is named `<input objectName>Error`.
    FormField(const QString& label, QWidget* input, QWidget* parent = nullptr);

    QWidget* input() const { return m_input; }
    QLabel* errorLabel() const { return m_error; }
    QString error() const;
    // Shows `message` under the input and outlines it in red; an empty text clears both.
    void setError(const QString& message);

private:
    QWidget* m_input = nullptr;
    QLabel* m_error = nullptr;
};
