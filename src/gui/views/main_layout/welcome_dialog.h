#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

class QPushButton;

// The one-time welcome of a new installation: "Selamat Datang di Tarvo POS!" with three ways
// to load the first data (from the server, from a backup file, or none for now). Each choice
// closes the dialog and is reported by `chosen`; a click beside the dialog just closes it.
class WelcomeDialog final : public BarrierDialog {
    Q_OBJECT
public:
    enum class Choice { Sinkronisasi, Restore, Lewati };

    explicit WelcomeDialog(QWidget* host);

    QPushButton* tile(Choice choice) const;

signals:
    void chosen(WelcomeDialog::Choice choice);

private:
    QPushButton* addTile(Choice choice, const QString& icon, const QColor& color,
                         const QString& title, const QString& description);
};
