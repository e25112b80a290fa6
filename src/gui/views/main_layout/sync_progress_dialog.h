#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

class SyncProgress;
class SyncService;

// Shown while the first full sync of a new installation loads the shop from the server; it
// cannot be dismissed, so nothing is changed on data that is being replaced. Its owner closes it.
class SyncProgressDialog final : public BarrierDialog {
    Q_OBJECT
public:
    SyncProgressDialog(QWidget* host, SyncService& sync);

    SyncProgress* progress() const { return m_progress; }

private:
    SyncProgress* m_progress = nullptr;
};
