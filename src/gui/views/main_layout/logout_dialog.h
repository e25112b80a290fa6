#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

// "Keluar?": asks before the user logs out. "Batal" closes it; "Keluar" (red) accepts it.
class LogoutDialog final : public BarrierDialog {
    Q_OBJECT
public:
    explicit LogoutDialog(QWidget* host);
};
