#pragma once

#include "core/sync/sync_status.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>

class AutoSyncService;
class BadgeLabel;
class BusySpinner;
class ServiceRegistry;
class SyncStatusDialog;

// The sync state in the top bar, redrawn on every change of the automatic sync: a white spinner
// while a run goes on, a red struck-out cloud after a failure, a cloud with a tick when nothing
// waits (bright green once a run succeeded, dim white before), else an orange cloud with an up
// arrow; a red badge counts the waiting transactions. A tap opens SyncStatusDialog. Without an
// AutoSyncService in the registry it stays hidden.
class SyncStatusIndicator final : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr int kSymbolSize = 24;

    SyncStatusIndicator(ServiceRegistry& registry, QWidget* parent = nullptr);

    // The badge's count: "99+" from 100 on.
    static QString badgeText(int count);

    SyncStatus status() const;
    // The colour the cloud is drawn in (none while the spinner shows).
    QColor symbolColor() const { return m_symbolColor; }
    BadgeLabel* badge() const { return m_badge; }
    BusySpinner* spinner() const { return m_spinner; }
    // What a tap does: the detail dialog over the window.
    SyncStatusDialog* openDetails();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeOverlays();

    QPointer<AutoSyncService> m_autoSync;
    BadgeLabel* m_badge = nullptr;
    BusySpinner* m_spinner = nullptr;
    QColor m_symbolColor;
};
