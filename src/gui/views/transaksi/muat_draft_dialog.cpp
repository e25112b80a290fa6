/*
 * Builds a dialog that lists the drafts it is given, one fixed-height framed row each inside a
 * scroll area, with a heading above and a Tutup button below. makeRow reads each draft's id_draft,
 * nama_draft and created_at keys and wires the row's two tool buttons to muatRequested and
 * hapusRequested, both carrying that id. The row widgets are kept in m_rows in the order of the
 * input list, so row(i) and rowCount() line up with the drafts' indices. The Tutup button and both
 * row buttons close the dialog with reject().
 */
#include "gui/views/transaksi/muat_draft_dialog.h"

#include "gui/theme/theme.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a 36x36 tool button with a 22-pixel icon tinted `color`. `name` serves as both tooltip and
// accessible name. `objectName` is what the list's style sheet keys the hover colour on:
// muatButton turns green, hapusDraftButton turns red.
QToolButton* actionButton(const QString& icon, const QColor& color, const QString& name,
                          const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Theme::namedIcon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MuatDraftDialog::MuatDraftDialog(const QList<QVariantMap>& drafts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("muatDraftDialog"));
    const QString title = QStringLiteral("Muat Draft");
    setWindowTitle(title);
    setMinimumWidth(440);
    setMaximumWidth(560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Theme::namedIcon(QStringLiteral("bookmark"), Theme::seed(), 24).pixmap(24, 24));
    heading->addWidget(icon);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("muatDraftTitle"));
    titleLabel->setFont(Theme::font(18, QFont::DemiBold));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("draftScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; scroll->setWidget below reparents it into the scroll area, which
    // then owns it.
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("draftList"));
    // The QFrame rule only reaches frames whose dynamic property draft is true, which makeRow sets
    // on each row, so only the draft rows get the white box.
    list->setStyleSheet(Theme::css(QStringLiteral(
        "QFrame[draft=\"true\"] { background: white; border: 1px solid @outlineVariant; "
        "border-radius: 10px; }"
        "QToolButton { border: none; border-radius: 18px; background: transparent; }"
        "QToolButton#muatButton:hover { background: @statusGreenLight; }"
        "QToolButton#hapusDraftButton:hover { background: @statusRedLight; }")));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // Rows are built in input order; `i` becomes both the row's object-name suffix and its index
    // in m_rows.
    for (int i = 0; i < drafts.size(); ++i) {
        QWidget* row = makeRow(drafts.at(i), i, list);
        rows->addWidget(row);
        m_rows.append(row);
    }
    // Keeps the rows packed at the top when there are too few of them to fill the scroll area.
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Up to five rows without scrolling; more scroll within the dialog.
    const int shown = std::min<int>(int(drafts.size()), 5);
    // Rows are 64 high with 8 between them. For 3 drafts this gives 3*64+2*8 = 208. For 7 drafts
    // the count is capped at 5, giving 5*64+4*8 = 352. With no drafts both terms are 0.
    scroll->setMinimumHeight(shown * 64 + std::max(0, shown - 1) * 8);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_tutup = new QPushButton(QStringLiteral("Tutup"), this);
    m_tutup->setObjectName(QStringLiteral("tutupButton"));
    // Without this the button could become the dialog's default and close it on Enter just because
    // it had focus.
    m_tutup->setAutoDefault(false);
    m_tutup->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_tutup);
    column->addLayout(buttons);
    connect(m_tutup, &QPushButton::clicked, this, &QDialog::reject);
}

// An absent key gives an invalid QVariant, which is null; that case and an empty string both fall
// back to "Draft".
QString MuatDraftDialog::namaDraft(const QVariantMap& draft) {
    const QVariant nama = draft.value(QStringLiteral("nama_draft"));
    const QString text = nama.isNull() ? QString() : nama.toString();
    return text.isEmpty() ? QStringLiteral("Draft") : text;
}

QWidget* MuatDraftDialog::row(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

QWidget* MuatDraftDialog::makeRow(const QVariantMap& draft, int index, QWidget* parent) {
    auto* row = new QFrame(parent);
    // The object name carries the index, e.g. draftRow_0 for the first draft.
    row->setObjectName(QStringLiteral("draftRow_%1").arg(index));
    row->setProperty("draft", true);
    row->setFixedHeight(64);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 8, 8);
    line->setSpacing(12);

    auto* icon = new QLabel(row);
    icon->setPixmap(Theme::namedIcon(QStringLiteral("restore"), Theme::seed(), 24).pixmap(24, 24));
    icon->setStyleSheet(QStringLiteral("border: none;"));
    line->addWidget(icon);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* nama = new ElidedLabel(namaDraft(draft), row);
    nama->setObjectName(QStringLiteral("draftNama"));
    nama->setFont(Theme::font(14, QFont::DemiBold));
    texts->addWidget(nama);
    const QVariant createdAt = draft.value(QStringLiteral("created_at"));
    // Keeps the first 16 characters. For a text of the form year-month-day hour:minute:second,
    // that cut ends at the minutes. A missing created_at shows an empty label.
    auto* waktu = new QLabel(createdAt.isNull() ? QString() : createdAt.toString().left(16), row);
    waktu->setObjectName(QStringLiteral("draftWaktu"));
    waktu->setFont(Theme::font(12, QFont::Normal));
    waktu->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant; border: none;")));
    texts->addWidget(waktu);
    line->addLayout(texts, 1);

    auto* muat = actionButton(QStringLiteral("play_arrow"), Theme::statusGreen(),
                              QStringLiteral("Muat draft"), QStringLiteral("muatButton"), row);
    auto* hapus =
        actionButton(QStringLiteral("delete"), Theme::statusRed(), QStringLiteral("Hapus draft"),
                     QStringLiteral("hapusDraftButton"), row);
    line->addWidget(muat);
    line->addWidget(hapus);

    // A missing or non-numeric id_draft converts to 0, and that 0 is what both signals would
    // carry.
    const qint64 id = draft.value(QStringLiteral("id_draft")).toLongLong();
    // reject() runs first, so the dialog is already hidden when receivers of muatRequested act.
    connect(muat, &QToolButton::clicked, this, [this, id] {
        reject();
        emit muatRequested(id);
    });
    // The signal goes out first, so receivers of hapusRequested run while the dialog is still
    // shown; it closes after they return.
    connect(hapus, &QToolButton::clicked, this, [this, id] {
        emit hapusRequested(id);
        reject();
    });
    return row;
}
