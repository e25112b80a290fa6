/*
 * Shows the member page by wiring a CardListPage to a MemberController held through a
 * ControllerLease. Edit and delete requests carry only a member id, which is looked up again in
 * the controller's current list before the form or confirmation opens; an id no longer in the list
 * does nothing. The page is rebuilt from the controller whenever the list or the loading flag
 * changes, and shows its loading state while loading. Adding, updating and deleting are calls to
 * the controller; the view redraws only when the controller signals.
 */
#include "gui/views/member/member_view.h"

#include "gui/widgets/card_list_page.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/contact_form_dialog.h"
#include "gui/widgets/glyph_icon.h"

#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

namespace {

// Orange, the colour of members in the menu.
const QColor kAccent(0xE6, 0x7E, 0x22);
const QColor kAccentLight(0xFD, 0xEB, 0xD8);

// A linear search by id. A member without an id counts as 0, so a request for id 0 finds the first
// such member.
std::optional<Member> findMember(const QList<Member>& list, qint64 id) {
    for (const Member& item : list) {
        if (item.id_member.value_or(0) == id)
            return item;
    }
    return std::nullopt;
}

} // namespace

MemberView::MemberView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry, parent) {
    setObjectName(QStringLiteral("memberView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page =
        new CardListPage({QStringLiteral("member"), Glyph::People, QStringLiteral("Data Member"),
                          QStringLiteral("Kelola data pelanggan member"), Glyph::PersonAdd,
                          QStringLiteral("Tambah Member"), QStringLiteral("Belum ada data member"),
                          Glyph::Person, kAccent, kAccentLight},
                         this);
    layout->addWidget(m_page);

    connect(m_page, &CardListPage::addRequested, this, [this] { showFormDialog(); });
    connect(m_page, &CardListPage::editRequested, this, [this](qint64 id) {
        if (const auto found = findMember(controller().memberList(), id))
            showFormDialog(*found);
    });
    connect(m_page, &CardListPage::deleteRequested, this, [this](qint64 id) {
        if (const auto found = findMember(controller().memberList(), id))
            confirmDelete(*found);
    });
    connect(&controller(), &MemberController::memberListChanged, this, &MemberView::rebuild);
    connect(&controller(), &MemberController::isLoadingChanged, this, &MemberView::rebuild);
    // The first build runs at once, so the page shows content before any controller signal
    // arrives.
    rebuild();
}

MemberView::~MemberView() = default;

QStringList MemberView::detailLines(const Member& member) {
    QStringList lines;
    // The code line appears only when kode_member is present and non-empty. The contact lines are
    // always added after it, as CardListPage::contactLines produces them.
    if (member.kode_member && !member.kode_member->isEmpty())
        lines << QStringLiteral("Kode: ") + *member.kode_member;
    lines << CardListPage::contactLines(member.telepon, member.alamat);
    return lines;
}

void MemberView::rebuild() {
    if (controller().isLoading()) {
        m_page->showLoading();
        return;
    }
    QList<CardListPage::Card> cards;
    for (const Member& item : controller().memberList())
        cards.append({item.id_member.value_or(0), item.nama, detailLines(item), {}});
    m_page->showCards(cards);
}

void MemberView::showFormDialog(const std::optional<Member>& existing) {
    const bool editing = existing.has_value();
    auto* dialog = new ContactFormDialog(
        editing ? Glyph::Edit : Glyph::PersonAdd,
        editing ? QStringLiteral("Edit Member") : QStringLiteral("Tambah Member"),
        QStringLiteral("Nama Member *"),
        editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), this);
    dialog->setObjectName(QStringLiteral("memberFormDialog"));
    // The dialog deletes itself when closed. open() returns at once, so the rest of the flow runs
    // in the submitted handler.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (editing)
        dialog->setValues(existing->nama, existing->telepon.value_or(QString()),
                          existing->alamat.value_or(QString()));

    connect(dialog, &ContactFormDialog::submitted, this,
            [this, existing](const QString& nama, const QString& telepon, const QString& alamat) {
                Member member;
                if (existing) {
                    // Editing carries over the id and the member code; a new member is sent
                    // without either.
                    member.id_member = existing->id_member;
                    member.kode_member = existing->kode_member;
                }
                member.nama = nama;
                // Blank optional fields are stored as empty text, not as missing values.
                member.telepon = telepon.isNull() ? QStringLiteral("") : telepon;
                member.alamat = alamat.isNull() ? QStringLiteral("") : alamat;
                // Every add and every edit leaves is_synced at 0.
                member.is_synced = 0;
                if (existing)
                    controller().updateMember(member);
                else
                    controller().addMember(member);
            });
    dialog->open();
}

void MemberView::confirmDelete(const Member& member) {
    // Only the id is captured for the callback given to ConfirmDialog::ask, so the Member itself
    // is not kept alive by it.
    const qint64 id = member.id_member.value_or(0);
    ConfirmDialog::ask(this, QStringLiteral("hapusMemberDialog"), QStringLiteral("Hapus Member?"),
                       QStringLiteral("Yakin hapus member \"%1\"?").arg(member.nama),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteMember(id); });
}
