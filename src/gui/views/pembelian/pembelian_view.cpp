/*
 * Lists the stored purchases as cards on a CardListPage and routes the page's add, edit and delete
 * requests to the purchase form, the read-only detail dialog and a delete confirmation. The cards
 * are rebuilt from the purchase controller each time its list or its loading state changes. Card
 * actions carry only an id, which find resolves against the controller's current list; an id no
 * longer there does nothing. The product controller lease is taken only when the form first opens,
 * and the destructor deletes the form ahead of the lease members.
 */
#include "gui/views/pembelian/pembelian_view.h"

#include "core/platform/notify.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/pembelian/pembelian_detail_dialog.h"
#include "gui/views/pembelian/pembelian_form_dialog.h"
#include "gui/widgets/card_list_page.h"
#include "gui/widgets/confirm_dialog.h"

#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

PembelianView::PembelianView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_pembelian(registry, parent),
      m_supplier(registry, parent) {
    setObjectName(QStringLiteral("pembelianView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CardListPage::Look look{QStringLiteral("pembelian"),
                            Glyph::ShoppingBag,
                            QStringLiteral("Pembelian Stok"),
                            QStringLiteral("Beli produk dari supplier → stok otomatis bertambah"),
                            Glyph::Add,
                            QStringLiteral("Beli Stok Baru"),
                            QStringLiteral("Belum ada data pembelian"),
                            Glyph::ShoppingBag,
                            Theme::seed(),
                            QColor(0xDF, 0xEC, 0xF8)};
    look.primary = {GlyphIcon::icon(Glyph::Visibility, Theme::seed(), 20), QStringLiteral("Detail"),
                    QStringLiteral("detailButton")};
    look.emptyButtonText = QStringLiteral("Beli Sekarang");
    m_page = new CardListPage(look, this);
    layout->addWidget(m_page);

    connect(m_page, &CardListPage::addRequested, this, &PembelianView::showFormBeli);
    // Edit requests open the purchase's detail, not a form.
    connect(m_page, &CardListPage::editRequested, this, [this](qint64 id) {
        if (const auto found = find(id))
            showDetail(*found);
    });
    connect(m_page, &CardListPage::deleteRequested, this, [this](qint64 id) {
        if (const auto found = find(id))
            confirmDelete(*found);
    });
    // Both a new list and a change of loading state rebuild the page, so it moves from the loading
    // state to the cards without another call.
    connect(&controller(), &PembelianController::pembelianListChanged, this,
            &PembelianView::rebuild);
    connect(&controller(), &PembelianController::isLoadingChanged, this, &PembelianView::rebuild);
    // Builds once for whatever the controller holds at construction, since no change signal has
    // fired yet.
    rebuild();
}

PembelianView::~PembelianView() {
    // The form edits the controllers' state; it goes before the leases release them.
    delete m_form;
}

// For example, a purchase with no supplier name and id_supplier 7 gets the title "Supplier #7".
QString PembelianView::judul(const Pembelian& pembelian) {
    return pembelian.nama_supplier.value_or(
        QStringLiteral("Supplier #%1").arg(pembelian.id_supplier));
}

// Linear search of the controller's list; a purchase without an id counts as id 0.
std::optional<Pembelian> PembelianView::find(qint64 id) const {
    for (const Pembelian& item : controller().pembelianList()) {
        if (item.id_pembelian.value_or(0) == id)
            return item;
    }
    return std::nullopt;
}

void PembelianView::rebuild() {
    // While loading, only the loading state is shown and the list is not read.
    if (controller().isLoading()) {
        m_page->showLoading();
        return;
    }
    QList<CardListPage::Card> cards;
    cards.reserve(controller().pembelianList().size());
    for (const Pembelian& item : controller().pembelianList()) {
        // For example, a purchase of 3 items gives "3 item", followed by " · " and the date only
        // when formatting the date yields text.
        QString detail = QStringLiteral("%1 item").arg(item.total_item);
        if (const QString tanggal = formatTanggal(item.created_at.value_or(QString()));
            !tanggal.isEmpty())
            detail += QStringLiteral(" · ") + tanggal;
        cards.append(
            {item.id_pembelian.value_or(0), judul(item), {detail}, formatRupiah(item.total_harga)});
    }
    m_page->showCards(cards);
}

void PembelianView::showFormBeli() {
    // A purchase needs a supplier to choose, so the form is refused when none is stored.
    if (m_supplier->supplierList().isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Tambah supplier dulu sebelum beli!"));
        return;
    }
    // The cart belongs to the controller and outlives a closed form, so it is emptied before each
    // new form.
    controller().kosongkanCart();
    if (!m_produk)
        m_produk.emplace(m_registry, parentWidget());
    // m_form is a QPointer, so after the form deletes itself on close it reads as null and the
    // destructor's delete does nothing.
    m_form = new PembelianFormDialog(controller(), m_produk->get(), m_supplier.get(), this);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->open();
}

void PembelianView::showDetail(const Pembelian& pembelian) {
    // The lines are fetched from the controller when the dialog opens, not kept with the card.
    const QList<PembelianDetail> lines = controller().getDetail(pembelian.id_pembelian.value_or(0));
    auto* dialog = new PembelianDetailDialog(pembelian, lines, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PembelianView::confirmDelete(const Pembelian& pembelian) {
    const qint64 id = pembelian.id_pembelian.value_or(0);
    // The callback keeps only the id because the purchase reference points into the caller's local
    // lookup result, which is gone by the time the question is answered.
    ConfirmDialog::ask(this, QStringLiteral("hapusPembelianDialog"),
                       QStringLiteral("Hapus Pembelian?"),
                       QStringLiteral("Stok produk akan dikembalikan."), QStringLiteral("Hapus"),
                       [this, id] { controller().deletePembelian(id); });
}
