/*
 * Builds the modal that confirms a stored sale from a NotaTransaksi: a green check icon, the
 * title, the selectable sale number, the change in a rounded green box, and two buttons of equal
 * width. "Tutup" only accepts the dialog. "Cetak Nota" accepts it and then emits
 * cetakNotaRequested with the dialog's own copy of the note, which the till turns into a print
 * job.
 */
#include "gui/views/transaksi/transaksi_berhasil_dialog.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

TransaksiBerhasilDialog::TransaksiBerhasilDialog(const NotaTransaksi& nota, QWidget* parent)
    : QDialog(parent), m_nota(nota) {
    setObjectName(QStringLiteral("successDialog"));
    setWindowTitle(QStringLiteral("Transaksi Berhasil!"));
    setModal(true);
    setFixedWidth(400);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(6);

    auto* check = new QLabel(this);
    check->setObjectName(QStringLiteral("successIcon"));
    check->setAlignment(Qt::AlignCenter);
    check->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/check_circle.svg"), Theme::statusGreen(), 80)
            .pixmap(80, 80));
    column->addWidget(check);
    column->addSpacing(6);

    auto* title = new QLabel(QStringLiteral("Transaksi Berhasil!"), this);
    title->setObjectName(QStringLiteral("successTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Theme::font(22, QFont::Bold));
    title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    column->addWidget(title);

    m_nomor = new QLabel(QStringLiteral("No: ") + nota.nomor(), this);
    m_nomor->setObjectName(QStringLiteral("nomorLabel"));
    m_nomor->setAlignment(Qt::AlignCenter);
    m_nomor->setFont(Theme::font(14, QFont::Medium));
    m_nomor->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    // The sale number can be selected and copied with the mouse; the selected text includes the
    // "No: " prefix.
    m_nomor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_nomor);
    column->addSpacing(12);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("kembalianBox"));
    box->setStyleSheet(Theme::css(
        QStringLiteral("#kembalianBox { background: @statusGreenLight; border: 1px solid "
                       "#BFE3CD; border-radius: 12px; }")));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 12, 16, 14);
    boxColumn->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("Kembalian"), box);
    caption->setObjectName(QStringLiteral("kembalianCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(Theme::font(13, QFont::Medium));
    caption->setStyleSheet(Theme::css(QStringLiteral("color: @statusGreen;")));
    boxColumn->addWidget(caption);
    // The amount is taken from kembalianDitampilkan rather than any raw change value, and
    // formatted as rupiah.
    m_kembalian = new QLabel(formatRupiah(nota.kembalianDitampilkan()), box);
    m_kembalian->setObjectName(QStringLiteral("kembalianAmount"));
    m_kembalian->setAlignment(Qt::AlignCenter);
    m_kembalian->setFont(Theme::font(28, QFont::Bold));
    m_kembalian->setStyleSheet(Theme::css(QStringLiteral("color: @statusGreen;")));
    boxColumn->addWidget(m_kembalian);
    column->addWidget(box);
    column->addSpacing(16);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    m_tutup = new QPushButton(QStringLiteral("Tutup"), this);
    m_tutup->setObjectName(QStringLiteral("tutupButton"));
    // Neither button is auto-default, so an Enter, such as a barcode reader sends after a code,
    // presses neither Tutup nor Cetak Nota.
    m_tutup->setAutoDefault(false);
    m_tutup->setCursor(Qt::PointingHandCursor);
    m_cetak = new QPushButton(Theme::tintedIcon(QStringLiteral(":/icons/print.svg"), Qt::white, 20),
                              QStringLiteral("Cetak Nota"), this);
    m_cetak->setObjectName(QStringLiteral("cetakNotaButton"));
    m_cetak->setAutoDefault(false);
    m_cetak->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(m_cetak);
    // A stretch of 1 on each gives the two buttons equal halves of the row.
    buttons->addWidget(m_tutup, 1);
    buttons->addWidget(m_cetak, 1);
    column->addLayout(buttons);

    connect(m_tutup, &QPushButton::clicked, this, &QDialog::accept);
    // accept() runs first, so the dialog's finished and accepted handlers (the till's return of
    // focus, for one) run before the print is asked for.
    connect(m_cetak, &QPushButton::clicked, this, [this] {
        accept();
        emit cetakNotaRequested(m_nota);
    });
}
