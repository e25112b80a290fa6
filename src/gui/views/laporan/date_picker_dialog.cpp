/*
 * Shows a calendar in a dialog for choosing one date between kFirstDay and today, and exposes the
 * choice as a coroutine through pick. An answer queued with setNextAnswer short-circuits the next
 * pick without opening any dialog.
 */
#include "gui/views/laporan/date_picker_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/dialog_answer.h"
#include "gui/widgets/dialog_buttons.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Set by tests; taken by the next pick.
std::optional<std::optional<QDate>> nextAnswer;
} // namespace

DatePickerDialog::DatePickerDialog(const QDate& selected, const QDate& today, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(QStringLiteral("Pilih Tanggal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // Dates before kFirstDay or after today cannot be selected.
    m_calendar->setMinimumDate(kFirstDay);
    m_calendar->setMaximumDate(today);
    m_calendar->setSelectedDate(selected);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    column->addWidget(m_calendar);
    const DialogButtons buttons =
        DialogButtons::addTo(column, this, QStringLiteral("Pilih"), QStringLiteral("pilihButton"));
    Theme::setPrimary(buttons.confirm);
    connect(buttons.batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Activating a date accepts at once, just like the Pilih button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::selectedDate() const {
    return m_calendar->selectedDate();
}

void DatePickerDialog::setNextAnswer(std::optional<QDate> answer) {
    // If the outer optional is set, an answer is queued; an inner nullopt makes the next pick
    // return nullopt as a cancel would.
    nextAnswer = answer;
}

void DatePickerDialog::clearNextAnswer() {
    nextAnswer.reset();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget* parent, QDate selected,
                                                         QDate today) {
    // A queued answer is used once and then cleared, so the pick after it opens the dialog again.
    if (nextAnswer) {
        const std::optional<QDate> answer = *nextAnswer;
        nextAnswer.reset();
        co_return answer;
    }
    auto* dialog = new DatePickerDialog(selected, today, parent);
    // picked stays empty unless accepted fires, so closing with Batal returns nullopt. It lives in
    // the coroutine frame, which the reference capture below relies on until co_return.
    std::optional<QDate> picked;
    connect(dialog, &QDialog::accepted, dialog,
            [dialog, &picked] { picked = dialog->selectedDate(); });
    co_await answerOf(dialog);
    co_return picked;
}
