/*
 * Shows the category list with a live name search and routes adding, renaming and deleting through
 * dialogs to the leased KategoriController. rebuild turns the controller's list and the current
 * query into m_shown and the card rows, then picks which page of the ListBody to show. It runs on
 * every list or loading change, and whenever the query actually changes. Card signals carry a row
 * index that is looked up in m_shown, so m_shown and the rows must always be rebuilt together.
 */
#include "gui/views/kategori/kategori_view.h"

#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/dialog_buttons.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/form_dialog.h"
#include "gui/widgets/form_field.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/list_body.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/search_field.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

KategoriView::KategoriView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_controller(registry, parent) {
    setObjectName(QStringLiteral("kategoriView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new PageHeader(Glyph::Category, QStringLiteral("Data Kategori"),
                                  QStringLiteral("Kelola kategori produk"), this);
    auto* tambah = new QPushButton(GlyphIcon::icon(Glyph::Add, Qt::white, 20),
                                   QStringLiteral("Tambah Kategori"));
    tambah->setObjectName(QStringLiteral("tambahKategoriButton"));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);
    auto* refresh = GlyphIcon::toolButton(Glyph::Refresh, Theme::seed(), QStringLiteral("Refresh"),
                                          QStringLiteral("refreshButton"), nullptr, 22);
    header->addTrailingWidget(refresh);
    column->addWidget(header);

    m_search = new SearchField(QStringLiteral("Cari nama kategori..."), this);
    m_search->setObjectName(QStringLiteral("kategoriSearchField"));
    column->addWidget(m_search);

    m_body =
        new ListBody(QStringLiteral("kategori"), Glyph::Category,
                     QStringLiteral("Belum ada kategori"), QStringLiteral("Tambah Sekarang"), this);
    m_listPage = new QWidget(m_body);
    m_listPage->setObjectName(QStringLiteral("kategoriListPage"));
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    m_counter = new QLabel(m_listPage);
    m_counter->setObjectName(QStringLiteral("kategoriCounter"));
    m_counter->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceVariant; font-size: 13px;")));
    listLayout->addWidget(m_counter);
    // Numbered in the order shown.
    m_list = new CardList(
        QStringLiteral("kategori"), [](int index) { return ListItemCard::numberAvatar(index + 1); },
        m_listPage);
    m_list->setObjectName(QStringLiteral("kategoriScroll"));
    listLayout->addWidget(m_list, 1);
    m_body->setContent(m_listPage);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(m_body->empty()->button(), &QPushButton::clicked, this, [this] { showFormDialog(); });
    // Refresh only asks the controller to fetch; the page updates once kategoriListChanged and
    // isLoadingChanged reach rebuild.
    connect(refresh, &QToolButton::clicked, this, [this] { controller().fetchKategori(); });
    connect(m_search, &QLineEdit::textChanged, this, &KategoriView::setSearch);
    // The index is a position among the shown rows, not in the controller's list, so it is
    // resolved through m_shown. at() relies on the rows and m_shown still being in step.
    connect(m_list, &CardList::editRequested, this,
            [this](int index) { showFormDialog(m_shown.at(index)); });
    connect(m_list, &CardList::deleteRequested, this,
            [this](int index) { confirmDelete(m_shown.at(index)); });
    connect(&controller(), &KategoriController::kategoriListChanged, this, &KategoriView::rebuild);
    connect(&controller(), &KategoriController::isLoadingChanged, this, &KategoriView::rebuild);
    rebuild();
}

KategoriView::~KategoriView() = default;

void KategoriView::setSearch(const QString& typed) {
    // The clear button follows the trimmed query. Typing only spaces, or adding a trailing space
    // to "kopi", leaves the query unchanged and skips the rebuild.
    const QString query = typed.trimmed().toLower();
    m_search->clearAction()->setVisible(!query.isEmpty());
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    rebuild();
}

void KategoriView::rebuild() {
    // While loading, only the spinner shows and m_shown keeps its old entries.
    if (controller().isLoading()) {
        m_body->showLoading();
        return;
    }
    const QList<Kategori>& all = controller().kategoriList();
    m_shown.clear();
    for (const Kategori& kategori : all) {
        // Case-insensitive substring match on the name, so "min" keeps "Minuman"; an empty query
        // keeps every category.
        if (m_searchQuery.isEmpty() || kategori.nama_kategori.toLower().contains(m_searchQuery))
            m_shown.append(kategori);
    }
    QList<CardList::Row> rows;
    rows.reserve(m_shown.size());
    for (const Kategori& kategori : m_shown)
        rows.append({kategori.id_kategori.value_or(0), kategori.nama_kategori, {}, {}});
    m_list->setRows(std::move(rows));
    // An empty controller list takes precedence over an empty search result. A query typed into an
    // empty table therefore still shows the add prompt rather than the no-result message.
    if (all.isEmpty()) {
        m_body->showEmpty();
        return;
    }
    if (m_shown.isEmpty()) {
        m_body->showNoResult(QStringLiteral("Tidak ada kategori untuk \"%1\"").arg(m_searchQuery));
        return;
    }
    // The counter is rewritten only on the path that shows the content.
    m_counter->setText(m_searchQuery.isEmpty()
                           ? QStringLiteral("%1 kategori").arg(m_shown.size())
                           : QStringLiteral("%1 kategori ditemukan").arg(m_shown.size()));
    m_body->showContent();
}

// Builds a dialog that is deleted on close, with a single name field that is prefilled when
// renaming.
void KategoriView::showFormDialog(const std::optional<Kategori>& existing) {
    const bool editing = existing.has_value();
    auto* dialog = new FormDialog(
        Glyph::Category,
        editing ? QStringLiteral("Edit Kategori") : QStringLiteral("Tambah Kategori"),
        editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), this);
    dialog->setObjectName(QStringLiteral("kategoriFormDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    auto* nama = new QLineEdit();
    nama->setObjectName(QStringLiteral("namaKategoriField"));
    if (editing)
        nama->setText(existing->nama_kategori);
    dialog->body()->addWidget(new FormField(QStringLiteral("Nama Kategori"), nama, dialog));
    nama->setFocus();

    // The id is copied out of existing, so the handler does not depend on the caller's Kategori
    // after this method returns.
    const std::optional<qint64> id = editing ? existing->id_kategori : std::nullopt;
    // The dialog is the connection's context, so the handler goes away with the dialog. A blank or
    // all-space name only warns and leaves the dialog open. A valid name closes the dialog first,
    // then sends the trimmed name to updateKategori (with id, or 0 if missing) when editing, or to
    // addKategori otherwise.
    connect(dialog, &FormDialog::confirmRequested, dialog, [this, dialog, nama, editing, id] {
        const QString trimmed = nama->text().trimmed();
        if (trimmed.isEmpty()) {
            notify::peringatan(m_registry, QStringLiteral("Nama kategori wajib diisi"));
            return;
        }
        dialog->accept();
        if (editing)
            controller().updateKategori(id.value_or(0), trimmed);
        else
            controller().addKategori(trimmed);
    });
    dialog->open();
}

void KategoriView::confirmDelete(const Kategori& kategori) {
    // Only the id is captured, so the confirmation does not hold on to the Kategori, whose m_shown
    // entry may change before the answer arrives.
    const qint64 id = kategori.id_kategori.value_or(0);
    ConfirmDialog::ask(this, QStringLiteral("hapusKategoriDialog"),
                       QStringLiteral("Hapus Kategori?"),
                       QStringLiteral("Yakin hapus kategori \"%1\"?").arg(kategori.nama_kategori),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteKategori(id); });
}
