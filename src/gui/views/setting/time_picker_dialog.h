#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

#include <QTime>

class QTimeEdit;

// Picks a time of day in 24-hour form: hour and minute, "Batal" and "OK". Opened without a
// nested event loop (present, or answerOf).
class TimePickerDialog final : public BarrierDialog {
    Q_OBJECT
public:
    TimePickerDialog(QWidget* host, const QTime& time);

    QTime time() const;
    QTimeEdit* timeEdit() const { return m_edit; }

private:
    QTimeEdit* m_edit = nullptr;
};
