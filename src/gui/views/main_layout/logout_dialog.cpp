/*
 * Builds the logout confirmation on a 380-wide BarrierDialog card: a title, a message, and two
 * buttons that reject or accept the dialog for the caller to act on.
 */
#include "gui/views/main_layout/logout_dialog.h"

#include "gui/theme/theme.h"

#include <QPushButton>

LogoutDialog::LogoutDialog(QWidget* host) : BarrierDialog(host, 380) {
    setObjectName(QStringLiteral("keluarDialog"));
    addTitle(QStringLiteral("Keluar?"));
    addText(QStringLiteral("Yakin ingin keluar dari aplikasi?"), QStringLiteral("keluarMessage"));
    QPushButton* batal = addButton(QStringLiteral("Batal"), QStringLiteral("batalKeluarButton"));
    QPushButton* keluar =
        addButton(QStringLiteral("Keluar"), QStringLiteral("konfirmasiKeluarButton"));
    // "Keluar" is added second, so it sits at the far right of the button row.
    Theme::setDanger(keluar);
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(keluar, &QPushButton::clicked, this, &QDialog::accept);
}
