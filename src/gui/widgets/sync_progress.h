#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class SyncService;

// A line of progress under long sync work (a push of everything, a pull of three months): what
// SyncService reports it is doing, and how far, as a bar that runs endlessly until the first
// count arrives. It follows SyncService::progressChanged only between start() and stop().
class SyncProgress final : public QWidget {
    Q_OBJECT
public:
    explicit SyncProgress(SyncService& sync, QWidget* parent = nullptr);

    // Shows `text` over an endless bar and follows the service's reports.
    void start(const QString& text);
    // Hides the line and stops following.
    void stop();

    QString text() const;
    QProgressBar* bar() const { return m_bar; }

private:
    void report(const QString& step, int done, int total);

    QPointer<SyncService> m_sync;
    QMetaObject::Connection m_follow;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};
