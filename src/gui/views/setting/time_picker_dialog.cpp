/*
 * Lets the user pick a backup time on a BarrierDialog card: one large centred QTimeEdit seeded
 * with the given time, and "Batal" and "OK" buttons wired to reject and accept. The caller reads
 * the chosen value through time() once the dialog has answered.
 */
#include "gui/views/setting/time_picker_dialog.h"

#include "gui/theme/theme.h"

#include <QFrame>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TimePickerDialog::TimePickerDialog(QWidget* host, const QTime& time) : BarrierDialog(host, 320) {
    setObjectName(QStringLiteral("timePickerDialog"));
    addTitle(QStringLiteral("Pilih Jam Backup"), QStringLiteral("schedule_symbol"), Theme::seed());

    // The edit is parented to the dialog's card, so it lives and dies with the dialog.
    m_edit = new QTimeEdit(QTime(time), card());
    m_edit->setObjectName(QStringLiteral("timeEdit"));
    m_edit->setAccessibleName(QStringLiteral("Jam Backup"));
    // Always 24-hour, whatever the system's habit.
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFont(Theme::font(32, QFont::DemiBold));
    m_edit->setMinimumHeight(64);
    // Stepping past the end of a section starts it again, so the hour goes from 23 up to 00 and
    // the minute from 59 up to 00.
    m_edit->setWrapping(true);
    cardLayout()->addWidget(m_edit);

    QPushButton* batal = addButton(QStringLiteral("Batal"), QStringLiteral("batalButton"));
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("okButton"));
    Theme::setPrimary(ok);
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Reads the edit as it stands, so it only means the user's choice after the dialog was accepted.
QTime TimePickerDialog::time() const {
    return m_edit->time();
}
