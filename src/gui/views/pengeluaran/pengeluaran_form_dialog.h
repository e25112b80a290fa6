#pragma once

#include "gui/widgets/form_dialog.h"

#include <optional>

class FormField;
class MoneyLineEdit;
class QLineEdit;

// The form of an expense, for adding and for editing: the description and the amount, both
// required (an amount of 0 is accepted once the field is not empty). Validation runs when the
// confirm button is pressed; a valid form closes at once and reports the trimmed description and
// the amount.
class PengeluaranFormDialog final : public FormDialog {
    Q_OBJECT
public:
    explicit PengeluaranFormDialog(bool editing, QWidget* parent);

    // The edited expense; an amount below 1 leaves the field empty.
    void setValues(const QString& deskripsi, qint64 nominal);

    QLineEdit* deskripsiEdit() const { return m_deskripsi; }
    MoneyLineEdit* nominalEdit() const { return m_nominal; }

signals:
    void submitted(const QString& deskripsi, qint64 nominal);

private:
    void submit();

    FormField* m_deskripsiField = nullptr;
    FormField* m_nominalField = nullptr;
    QLineEdit* m_deskripsi = nullptr;
    MoneyLineEdit* m_nominal = nullptr;
};
