#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

// "Berhasil" with the message of work that replaced the shop's data (a full sync, a restore) and
// one button, "OK", which accepts it; the main layout is then built anew. Neither a click beside
// it nor Escape closes it.
class ReloadDialog final : public BarrierDialog {
    Q_OBJECT
public:
    ReloadDialog(QWidget* host, const QString& message);
};
