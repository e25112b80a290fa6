/*
 * Builds the welcome dialog as three DataTile buttons in the card, one per Choice. Each tile gets
 * the object name from tileName, so tile() can find it again with findChild. A click on any tile
 * accepts the dialog and then emits chosen with that tile's choice.
 */
#include "gui/views/main_layout/welcome_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/data_tile.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These names tie each Choice to its tile widget, and tile() relies on addTile having used the
// same name. The empty fallback after the switch is reached only by a value outside the three
// enumerators.
QString tileName(WelcomeDialog::Choice choice) {
    switch (choice) {
    case WelcomeDialog::Choice::Sinkronisasi:
        return QStringLiteral("sinkronisasiTile");
    case WelcomeDialog::Choice::Restore:
        return QStringLiteral("restoreTile");
    case WelcomeDialog::Choice::Lewati:
        return QStringLiteral("lewatiTile");
    }
    return {};
}

} // namespace

WelcomeDialog::WelcomeDialog(QWidget* host) : BarrierDialog(host, 520) {
    setObjectName(QStringLiteral("welcomeDialog"));
    addTitle(QStringLiteral("Selamat Datang di Tarvo POS!"));
    addText(QStringLiteral("Pilih cara memuat data awal:"), QStringLiteral("welcomeMessage"));
    addTile(Choice::Sinkronisasi, QStringLiteral("cloud_download"), QColor(0x21, 0x96, 0xF3),
            QStringLiteral("Sinkronisasi dari Server"),
            QStringLiteral("Ambil data produk, kategori, setting toko dari server"));
    addTile(Choice::Restore, QStringLiteral("restore"), QColor(0xFF, 0x98, 0x00),
            QStringLiteral("Restore dari File Backup"),
            QStringLiteral("Pulihkan data dari file backup .json yang tersimpan"));
    addTile(Choice::Lewati, QStringLiteral("skip_next"), QColor(0x75, 0x75, 0x75),
            QStringLiteral("Lewati untuk Sekarang"),
            QStringLiteral("Mulai dengan data kosong, bisa sinkronisasi nanti"));
    cardLayout()->addSpacing(4);
}

QPushButton* WelcomeDialog::tile(Choice choice) const {
    return findChild<QPushButton*>(tileName(choice));
}

QPushButton* WelcomeDialog::addTile(Choice choice, const QString& icon, const QColor& color,
                                    const QString& title, const QString& description) {
    auto* tile = new DataTile(Theme::namedIcon(icon, color, 24), color, title, description, card());
    tile->setObjectName(tileName(choice));
    cardLayout()->addWidget(tile);
    // accept() runs before the emit, so the dialog has already finished when receivers of chosen
    // react to the choice.
    connect(tile, &QPushButton::clicked, this, [this, choice] {
        accept();
        emit chosen(choice);
    });
    return tile;
}
