/*
 * Shows a text line over a thin progress bar for SyncService work. start() shows the widget with a
 * busy bar and connects progressChanged to report(). report() rewrites the text and switches
 * between a busy bar and a counted one. stop() drops that connection and hides the widget, which
 * also starts hidden.
 */
#include "gui/widgets/sync_progress.h"

#include "core/services/sync_service.h"
#include "gui/theme/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SyncProgress::SyncProgress(SyncService& sync, QWidget* parent) : QWidget(parent), m_sync(&sync) {
    setObjectName(QStringLiteral("syncProgress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("syncProgressText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Theme::font(13, QFont::Medium));
    m_text->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    column->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("syncProgressBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(Theme::css(
        QStringLiteral("QProgressBar { background: @seedContainer; border: none; border-radius: "
                       "3px; } QProgressBar::chunk { background: @seed; border-radius: 3px; }")));
    column->addWidget(m_bar);
    hide();
}

void SyncProgress::start(const QString& text) {
    m_text->setText(text);
    m_bar->setAccessibleName(text);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
    m_bar->setRange(0, 0);
    // The connection is made only while none is held, so calling start twice does not make report
    // run twice. If the service has been destroyed, the QPointer reads null and nothing is
    // connected.
    if (m_sync && !m_follow)
        m_follow = connect(m_sync, &SyncService::progressChanged, this, &SyncProgress::report);
    show();
}

void SyncProgress::stop() {
    disconnect(m_follow);
    m_follow = {};
    hide();
}

QString SyncProgress::text() const {
    return m_text->text();
}

void SyncProgress::report(const QString& step, int done, int total) {
    // A step of one piece is work whose length nobody knows: the bar keeps running.
    const bool counted = total > 1;
    // Example: report("Push", 3, 10) shows "Push... (3/10)" with the bar at 3 of 10. A total of 1
    // or less shows "Push..." and sets the 0-to-0 range, so the bar keeps running.
    m_text->setText(counted ? QStringLiteral("%1... (%2/%3)").arg(step).arg(done).arg(total)
                            : step + QStringLiteral("..."));
    m_bar->setAccessibleName(m_text->text());
    m_bar->setRange(0, counted ? total : 0);
    if (counted)
        m_bar->setValue(done);
}
