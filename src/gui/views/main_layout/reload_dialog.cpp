/*
 * Builds the success dialog: a card that cannot be dismissed, with the "Berhasil" title in status
 * green, the given message, and a primary "OK" that accepts it.
 */
#include "gui/views/main_layout/reload_dialog.h"

#include "gui/theme/theme.h"

#include <QPushButton>

ReloadDialog::ReloadDialog(QWidget* host, const QString& message) : BarrierDialog(host, 400) {
    setObjectName(QStringLiteral("reloadDialog"));
    setDismissible(false);
    addTitle(QStringLiteral("Berhasil"), QStringLiteral("check_circle"), Theme::statusGreen());
    addText(message, QStringLiteral("reloadMessage"));
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("reloadOkButton"));
    Theme::setPrimary(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
