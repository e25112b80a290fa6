/*
 * Shows the supplier list as cards on a CardListPage and turns the page's add, edit and delete
 * requests into a form dialog or a confirmation. The controller comes through a ControllerLease.
 * Every change to its supplier list or loading flag rebuilds all the cards. Edit and delete
 * requests carry only an id, which is looked up in the controller's current list; an id that is no
 * longer there is ignored.
 */
#include "gui/views/supplier/supplier_view.h"

#include "gui/widgets/card_list_page.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/contact_form_dialog.h"
#include "gui/widgets/glyph_icon.h"

#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

namespace {

// Blue, the colour of suppliers in the menu.
const QColor kAccent(0x1E, 0x6F, 0xB5);
const QColor kAccentLight(0xDF, 0xEC, 0xF8);

// Linear search for the first match. A supplier without an id compares as 0.
std::optional<Supplier> findSupplier(const QList<Supplier>& list, qint64 id) {
    for (const Supplier& item : list) {
        if (item.id_supplier.value_or(0) == id)
            return item;
    }
    return std::nullopt;
}

} // namespace

SupplierView::SupplierView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry, parent) {
    setObjectName(QStringLiteral("supplierView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new CardListPage(
        {QStringLiteral("supplier"), Glyph::Truck, QStringLiteral("Data Supplier"),
         QStringLiteral("Kelola data pemasok / supplier"), Glyph::AddBusiness,
         QStringLiteral("Tambah Supplier"), QStringLiteral("Belum ada data supplier"), Glyph::Truck,
         kAccent, kAccentLight},
        this);
    layout->addWidget(m_page);

    // A lambda, because addRequested has no arguments and showFormDialog is called with its
    // default, which means adding.
    connect(m_page, &CardListPage::addRequested, this, [this] { showFormDialog(); });
    connect(m_page, &CardListPage::editRequested, this, [this](qint64 id) {
        if (const auto found = findSupplier(controller().supplierList(), id))
            showFormDialog(*found);
    });
    connect(m_page, &CardListPage::deleteRequested, this, [this](qint64 id) {
        if (const auto found = findSupplier(controller().supplierList(), id))
            confirmDelete(*found);
    });
    // Both signals lead to a full rebuild, so the page switches between its loading state and the
    // cards.
    connect(&controller(), &SupplierController::supplierListChanged, this, &SupplierView::rebuild);
    connect(&controller(), &SupplierController::isLoadingChanged, this, &SupplierView::rebuild);
    rebuild();
}

SupplierView::~SupplierView() = default;

QStringList SupplierView::detailLines(const Supplier& supplier) {
    return CardListPage::contactLines(supplier.telepon, supplier.alamat);
}

// While loading, only the loading state is shown and the old cards are not touched. Otherwise each
// supplier gives one card with its id (0 when missing), its name, and its contact lines.
void SupplierView::rebuild() {
    if (controller().isLoading()) {
        m_page->showLoading();
        return;
    }
    QList<CardListPage::Card> cards;
    for (const Supplier& item : controller().supplierList())
        cards.append({item.id_supplier.value_or(0), item.nama, detailLines(item), {}});
    m_page->showCards(cards);
}

// The dialog deletes itself when closed, and open() returns at once, so saving happens only in the
// submitted handler. The handler captures a copy of `existing`, so it does not depend on the
// caller's object.
void SupplierView::showFormDialog(const std::optional<Supplier>& existing) {
    const bool editing = existing.has_value();
    auto* dialog = new ContactFormDialog(
        editing ? Glyph::Edit : Glyph::AddBusiness,
        editing ? QStringLiteral("Edit Supplier") : QStringLiteral("Tambah Supplier"),
        QStringLiteral("Nama Supplier *"),
        editing ? QStringLiteral("Simpan") : QStringLiteral("Tambah"), this);
    dialog->setObjectName(QStringLiteral("supplierFormDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (editing)
        dialog->setValues(existing->nama, existing->telepon.value_or(QString()),
                          existing->alamat.value_or(QString()));

    connect(dialog, &ContactFormDialog::submitted, this,
            [this, existing](const QString& nama, const QString& telepon, const QString& alamat) {
                // The saved Supplier is built anew: only the id (when editing), the name, the two
                // contact fields and is_synced are set, and is_synced is cleared to 0 on every
                // save.
                Supplier supplier;
                if (existing)
                    supplier.id_supplier = existing->id_supplier;
                supplier.nama = nama;
                // Blank optional fields are stored as empty text, not as missing values.
                supplier.telepon = telepon.isNull() ? QStringLiteral("") : telepon;
                supplier.alamat = alamat.isNull() ? QStringLiteral("") : alamat;
                supplier.is_synced = 0;
                if (existing)
                    controller().updateSupplier(supplier);
                else
                    controller().addSupplier(supplier);
            });
    dialog->open();
}

void SupplierView::confirmDelete(const Supplier& supplier) {
    const qint64 id = supplier.id_supplier.value_or(0);
    // Only the id is captured. The controller is asked to delete only from the confirmation's
    // callback.
    ConfirmDialog::ask(this, QStringLiteral("hapusSupplierDialog"),
                       QStringLiteral("Hapus Supplier?"),
                       QStringLiteral("Yakin hapus supplier \"%1\"?").arg(supplier.nama),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteSupplier(id); });
}
