/*
 * Shows the expenses as cards on a CardListPage, rebuilt from the expense controller each time its
 * list or its loading state changes. Adding opens an empty form, editing opens the form filled
 * from the expense that find locates by id, and deleting asks for confirmation first. The form's
 * submitted values become a new Pengeluaran that is passed to the controller's add or edit.
 */
#include "gui/views/pengeluaran/pengeluaran_view.h"

#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"
#include "gui/views/pengeluaran/pengeluaran_form_dialog.h"
#include "gui/widgets/card_list_page.h"
#include "gui/widgets/confirm_dialog.h"

#include <QVBoxLayout>

using Glyph = GlyphIcon::Glyph;

PengeluaranView::PengeluaranView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry, parent) {
    setObjectName(QStringLiteral("pengeluaranView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new CardListPage(
        {QStringLiteral("pengeluaran"), Glyph::MoneyOff, QStringLiteral("Pengeluaran"),
         QStringLiteral("Biaya operasional: listrik, gaji, sewa, dll"), Glyph::Add,
         QStringLiteral("Tambah Pengeluaran"), QStringLiteral("Belum ada data pengeluaran"),
         Glyph::Receipt, Theme::statusOrange(), Theme::statusOrangeLight()},
        this);
    layout->addWidget(m_page);

    // showFormDialog takes an argument the signal does not carry, so a lambda calls it with the
    // default and opens an empty form.
    connect(m_page, &CardListPage::addRequested, this, [this] { showFormDialog(); });
    // An id no longer in the controller's list opens nothing.
    connect(m_page, &CardListPage::editRequested, this, [this](qint64 id) {
        if (const auto found = find(id))
            showFormDialog(*found);
    });
    connect(m_page, &CardListPage::deleteRequested, this, [this](qint64 id) {
        if (const auto found = find(id))
            confirmDelete(*found);
    });
    connect(&controller(), &PengeluaranController::pengeluaranListChanged, this,
            &PengeluaranView::rebuild);
    connect(&controller(), &PengeluaranController::isLoadingChanged, this,
            &PengeluaranView::rebuild);
    rebuild();
}

PengeluaranView::~PengeluaranView() = default;

// Linear search of the controller's list; an expense without an id counts as id 0.
std::optional<Pengeluaran> PengeluaranView::find(qint64 id) const {
    for (const Pengeluaran& item : controller().pengeluaranList()) {
        if (item.id_pengeluaran.value_or(0) == id)
            return item;
    }
    return std::nullopt;
}

void PengeluaranView::rebuild() {
    // While loading, only the loading state is shown and the list is not read.
    if (controller().isLoading()) {
        m_page->showLoading();
        return;
    }
    QList<CardListPage::Card> cards;
    cards.reserve(controller().pengeluaranList().size());
    for (const Pengeluaran& item : controller().pengeluaranList()) {
        // The detail list stays empty when formatting the date yields no text.
        QStringList details;
        if (const QString tanggal = formatTanggal(item.created_at.value_or(QString()));
            !tanggal.isEmpty())
            details << tanggal;
        // Each card holds the id, the description as its title, the date and the formatted amount.
        cards.append(
            {item.id_pengeluaran.value_or(0), item.deskripsi, details, formatRupiah(item.nominal)});
    }
    m_page->showCards(cards);
}

void PengeluaranView::showFormDialog(const std::optional<Pengeluaran>& existing) {
    // The editing flag only picks the dialog's title and button texts; the values come from
    // setValues.
    auto* dialog = new PengeluaranFormDialog(existing.has_value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (existing)
        dialog->setValues(existing->deskripsi, existing->nominal);
    connect(dialog, &PengeluaranFormDialog::submitted, this,
            [this, existing](const QString& deskripsi, qint64 nominal) {
                Pengeluaran pengeluaran;
                // Only an edit carries the stored id over; a new expense is built without one.
                if (existing)
                    pengeluaran.id_pengeluaran = existing->id_pengeluaran;
                pengeluaran.deskripsi = deskripsi;
                pengeluaran.nominal = nominal;
                // is_synced is set to 0 for both an added and an edited expense.
                pengeluaran.is_synced = 0;
                // The same choice as the form's editing flag decides between edit and add.
                if (existing)
                    controller().edit(pengeluaran);
                else
                    controller().add(pengeluaran);
            });
    dialog->open();
}

void PengeluaranView::confirmDelete(const Pengeluaran& pengeluaran) {
    const qint64 id = pengeluaran.id_pengeluaran.value_or(0);
    // For example, the question reads "Bayar listrik" in quotes, a dash and the formatted amount;
    // the callback keeps only the id.
    ConfirmDialog::ask(
        this, QStringLiteral("hapusPengeluaranDialog"), QStringLiteral("Hapus Pengeluaran?"),
        QStringLiteral("\"%1\" — %2").arg(pengeluaran.deskripsi, formatRupiah(pengeluaran.nominal)),
        QStringLiteral("Hapus"), [this, id] { controller().deletePengeluaran(id); });
}
