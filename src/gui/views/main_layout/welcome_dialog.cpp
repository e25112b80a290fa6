#include "gui/views/main_layout/welcome_dialog.h"

#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    auto* tile = new QPushButton(card());
    tile->setObjectName(tileName(choice));
    tile->setAccessibleName(title);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(Theme::css(
        QStringLiteral("QPushButton { background: white; border: 1px solid @outlineVariant; "
                       "border-radius: 12px; "
                       "padding: 0; text-align: left; } QPushButton:hover { background: #F3F7FB; "
                       "border-color: %1; }")
            .arg(color.name())));

    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);
    auto* symbol = new QLabel(tile);
    symbol->setFixedSize(44, 44);
    symbol->setAlignment(Qt::AlignCenter);
    QColor tint = color;
    tint.setAlpha(30);
    symbol->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 10px;")
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue())
                              .arg(tint.alpha()));
    symbol->setPixmap(Theme::namedIcon(icon, color, 24).pixmap(24, 24));
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addStretch(1);
    auto* titleLabel = new QLabel(title, tile);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    titleLabel->setFont(Theme::font(15, QFont::DemiBold));
    titleLabel->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurface; background: transparent;")));
    texts->addWidget(titleLabel);
    auto* descriptionLabel = new QLabel(description, tile);
    descriptionLabel->setObjectName(QStringLiteral("tileDescription"));
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setFont(Theme::font(13, QFont::Normal));
    descriptionLabel->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceVariant; background: transparent;")));
    texts->addWidget(descriptionLabel);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* chevron = new QLabel(tile);
    chevron->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/chevron_right.svg"), Theme::outline(), 22)
            .pixmap(22, 22));
    row->addWidget(chevron);
    for (QLabel* label : {symbol, titleLabel, descriptionLabel, chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Room for the title and one line of description; the button's own size hint knows
    // nothing of the row inside it.
    tile->setMinimumHeight(72);
    cardLayout()->addWidget(tile);

    connect(tile, &QPushButton::clicked, this, [this, choice] {
        accept();
        emit chosen(choice);
    });
    return tile;
}
