#include "views/member/member_view.h"

#include "theme/theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/contact_form_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/glyph_icon.h"
#include "widgets/list_item_card.h"
#include "widgets/page_header.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

namespace {

// Orange, the colour of members in the menu.
const QColor kAccent(0xE6, 0x7E, 0x22);
const QColor kAccentLight(0xFD, 0xEB, 0xD8);

} // namespace

MemberView::MemberView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry) {
    setObjectName(QStringLiteral("memberView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new PageHeader(Glyph::People, QStringLiteral("Data Member"),
                                  QStringLiteral("Kelola data pelanggan member"), this);
    auto* tambah = new QPushButton(GlyphIcon::icon(Glyph::PersonAdd, Qt::white, 20),
                                   QStringLiteral("Tambah Member"));
    tambah->setObjectName(QStringLiteral("tambahMemberButton"));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("memberBody"));
    m_loadingPage = new QWidget(m_body);
    m_loadingPage->setObjectName(QStringLiteral("memberLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new BusySpinner(36, m_loadingPage);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    auto* empty = new EmptyState(Glyph::People, QStringLiteral("Belum ada data member"),
                                 QStringLiteral("Tambah Sekarang"), m_body);
    empty->setObjectName(QStringLiteral("memberEmpty"));
    m_empty = empty;
    m_body->addWidget(m_empty);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("memberScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(empty->button(), &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(&controller(), &MemberController::memberListChanged, this, &MemberView::rebuild);
    connect(&controller(), &MemberController::isLoadingChanged, this, &MemberView::rebuild);
    rebuild();
}

MemberView::~MemberView() = default;

QStringList MemberView::detailLines(const Member& member) {
    QStringList lines;
    if (member.kode_member && !member.kode_member->isEmpty())
        lines << QStringLiteral("Kode: ") + *member.kode_member;
    if (member.telepon && !member.telepon->isEmpty())
        lines << QStringLiteral("📞 ") + *member.telepon;
    if (member.alamat && !member.alamat->isEmpty())
        lines << QStringLiteral("📍 ") + *member.alamat;
    return lines;
}

void MemberView::rebuild() {
    if (controller().isLoading()) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    const QList<Member>& members = controller().memberList();
    if (members.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_scroll->setWidget(buildCards(members));
    m_body->setCurrentWidget(m_scroll);
}

QWidget* MemberView::buildCards(const QList<Member>& members) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("memberCards"));
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 6, 0);
    cards->setSpacing(8);
    for (const Member& member : members) {
        auto* card =
            new ListItemCard(ListItemCard::glyphAvatar(Glyph::Person, kAccent, kAccentLight),
                             member.nama, detailLines(member), content);
        card->setObjectName(QStringLiteral("memberCard_%1").arg(member.id_member.value_or(0)));
        connect(card->editButton(), &QToolButton::clicked, this,
                [this, member] { showFormDialog(member); });
        connect(card->deleteButton(), &QToolButton::clicked, this,
                [this, member] { confirmDelete(member); });
        cards->addWidget(card);
    }
    cards->addStretch(1);
    return content;
}

void MemberView::showFormDialog(const std::optional<Member>& existing) {
    const bool editing = existing.has_value();
    auto* dialog = new ContactFormDialog(
        editing ? Glyph::Edit : Glyph::PersonAdd,
        editing ? QStringLiteral("Edit Member") : QStringLiteral("Tambah Member"),
        QStringLiteral("Nama Member *"),
        editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), this);
    dialog->setObjectName(QStringLiteral("memberFormDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (editing)
        dialog->setValues(existing->nama, existing->telepon.value_or(QString()),
                          existing->alamat.value_or(QString()));

    connect(dialog, &ContactFormDialog::submitted, this,
            [this, existing](const QString& nama, const QString& telepon, const QString& alamat) {
                Member member;
                if (existing) {
                    member.id_member = existing->id_member;
                    member.kode_member = existing->kode_member;
                }
                member.nama = nama;
                // Blank optional fields are stored as empty text, not as missing values.
                member.telepon = telepon.isNull() ? QStringLiteral("") : telepon;
                member.alamat = alamat.isNull() ? QStringLiteral("") : alamat;
                member.is_synced = 0;
                if (existing)
                    controller().updateMember(member);
                else
                    controller().addMember(member);
            });
    dialog->open();
}

void MemberView::confirmDelete(const Member& member) {
    const qint64 id = member.id_member.value_or(0);
    ConfirmDialog::ask(this, QStringLiteral("hapusMemberDialog"), QStringLiteral("Hapus Member?"),
                       QStringLiteral("Yakin hapus member \"%1\"?").arg(member.nama),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteMember(id); });
}
