#include "gui/views/kategori/kategori_view.h"

#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/dialog_buttons.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/form_dialog.h"
#include "gui/widgets/form_field.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/page_header.h"
#include "gui/widgets/scroll_area.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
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

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("kategoriSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama kategori..."));
    m_search->setAccessibleName(QStringLiteral("Cari nama kategori..."));
    m_search->addAction(GlyphIcon::icon(Glyph::Search, Theme::onSurfaceVariant()),
                        QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(GlyphIcon::icon(Glyph::Close, Theme::onSurfaceVariant()),
                                        QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("clearSearchAction"));
    nameActionButton(m_search, m_clearSearch, QStringLiteral("clearSearchButton"),
                     QStringLiteral("Hapus pencarian"));
    m_clearSearch->setVisible(false);
    column->addWidget(m_search);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("kategoriBody"));

    m_loadingPage = new QWidget(m_body);
    m_loadingPage->setObjectName(QStringLiteral("kategoriLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new BusySpinner(36, m_loadingPage);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    m_empty = new EmptyState(Glyph::Category, QStringLiteral("Belum ada kategori"),
                             QStringLiteral("Tambah Sekarang"), m_body);
    m_empty->setObjectName(QStringLiteral("kategoriEmpty"));
    m_body->addWidget(m_empty);

    m_noResult = new EmptyState(Glyph::SearchOff, QString(), QString(), m_body);
    m_noResult->setObjectName(QStringLiteral("kategoriNoResult"));
    m_body->addWidget(m_noResult);

    m_listPage = new QWidget(m_body);
    m_listPage->setObjectName(QStringLiteral("kategoriListPage"));
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    m_counter = new QLabel(m_listPage);
    m_counter->setObjectName(QStringLiteral("kategoriCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: #5F636B; font-size: 13px;"));
    listLayout->addWidget(m_counter);
    m_scroll = new ScrollArea(m_listPage);
    m_scroll->setObjectName(QStringLiteral("kategoriScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    listLayout->addWidget(m_scroll, 1);
    m_body->addWidget(m_listPage);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(m_empty->button(), &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(refresh, &QToolButton::clicked, this, [this] { controller().fetchKategori(); });
    connect(m_search, &QLineEdit::textChanged, this, &KategoriView::setSearch);
    connect(m_clearSearch, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(&controller(), &KategoriController::kategoriListChanged, this, &KategoriView::rebuild);
    connect(&controller(), &KategoriController::isLoadingChanged, this, &KategoriView::rebuild);
    rebuild();
}

KategoriView::~KategoriView() = default;

void KategoriView::setSearch(const QString& typed) {
    const QString query = typed.trimmed().toLower();
    m_clearSearch->setVisible(!query.isEmpty());
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    rebuild();
}

void KategoriView::rebuild() {
    if (controller().isLoading()) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    const QList<Kategori>& all = controller().kategoriList();
    if (all.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    QList<Kategori> shown;
    for (const Kategori& kategori : all) {
        if (m_searchQuery.isEmpty() || kategori.nama_kategori.toLower().contains(m_searchQuery))
            shown.append(kategori);
    }
    if (shown.isEmpty()) {
        m_noResult->setText(QStringLiteral("Tidak ada kategori untuk \"%1\"").arg(m_searchQuery));
        m_body->setCurrentWidget(m_noResult);
        return;
    }
    m_counter->setText(m_searchQuery.isEmpty()
                           ? QStringLiteral("%1 kategori").arg(shown.size())
                           : QStringLiteral("%1 kategori ditemukan").arg(shown.size()));
    m_scroll->setWidget(buildCards(shown));
    m_body->setCurrentWidget(m_listPage);
}

QWidget* KategoriView::buildCards(const QList<Kategori>& shown) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("kategoriCards"));
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 6, 0);
    cards->setSpacing(8);
    int number = 0;
    for (const Kategori& kategori : shown) {
        auto* card = new ListItemCard(ListItemCard::numberAvatar(++number), kategori.nama_kategori,
                                      {}, content);
        card->setObjectName(
            QStringLiteral("kategoriCard_%1").arg(kategori.id_kategori.value_or(0)));
        connect(card->editButton(), &QToolButton::clicked, this,
                [this, kategori] { showFormDialog(kategori); });
        connect(card->deleteButton(), &QToolButton::clicked, this,
                [this, kategori] { confirmDelete(kategori); });
        cards->addWidget(card);
    }
    cards->addStretch(1);
    return content;
}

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

    const std::optional<qint64> id = editing ? existing->id_kategori : std::nullopt;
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
    const qint64 id = kategori.id_kategori.value_or(0);
    ConfirmDialog::ask(this, QStringLiteral("hapusKategoriDialog"),
                       QStringLiteral("Hapus Kategori?"),
                       QStringLiteral("Yakin hapus kategori \"%1\"?").arg(kategori.nama_kategori),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteKategori(id); });
}
