#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;

// A calendar for one day of a report period, from 2020-01-01 to today.
class DatePickerDialog final : public QDialog {
    Q_OBJECT
public:
    static inline const QDate kFirstDay{2020, 1, 1};

    DatePickerDialog(const QDate& selected, const QDate& today, QWidget* parent);

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return m_calendar; }

    // Opens the calendar over `parent` and completes with the picked day, or nothing when it was
    // cancelled. It never runs a nested event loop.
    static QCoro::Task<std::optional<QDate>> pick(QWidget* parent, QDate selected, QDate today);
    // The answer the next pick() gives without showing anything (nothing: cancelled); for
    // tests. clearNextAnswer() lets the calendar show again.
    static void setNextAnswer(std::optional<QDate> answer);
    static void clearNextAnswer();

private:
    QCalendarWidget* m_calendar = nullptr;
};
