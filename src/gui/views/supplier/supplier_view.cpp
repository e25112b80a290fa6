#include "views/supplier/supplier_view.h"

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

// Blue, the colour of suppliers in the menu.
const QColor kAccent(0x1E, 0x6F, 0xB5);
const QColor kAccentLight(0xDF, 0xEC, 0xF8);

} // namespace

SupplierView::SupplierView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_controller(registry) {
    setObjectName(QStringLiteral("supplierView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new PageHeader(Glyph::Truck, QStringLiteral("Data Supplier"),
                                  QStringLiteral("Kelola data pemasok / supplier"), this);
    auto* tambah = new QPushButton(GlyphIcon::icon(Glyph::AddBusiness, Qt::white, 20),
                                   QStringLiteral("Tambah Supplier"));
    tambah->setObjectName(QStringLiteral("tambahSupplierButton"));
    tambah->setCursor(Qt::PointingHandCursor);
    Theme::setPrimary(tambah);
    header->addTrailingWidget(tambah);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("supplierBody"));
    m_loadingPage = new QWidget(m_body);
    m_loadingPage->setObjectName(QStringLiteral("supplierLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    auto* spinner = new BusySpinner(36, m_loadingPage);
    spinner->setAccessibleName(QStringLiteral("Memuat"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    auto* empty = new EmptyState(Glyph::Truck, QStringLiteral("Belum ada data supplier"),
                                 QStringLiteral("Tambah Sekarang"), m_body);
    empty->setObjectName(QStringLiteral("supplierEmpty"));
    m_empty = empty;
    m_body->addWidget(m_empty);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("supplierScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    connect(tambah, &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(empty->button(), &QPushButton::clicked, this, [this] { showFormDialog(); });
    connect(&controller(), &SupplierController::supplierListChanged, this, &SupplierView::rebuild);
    connect(&controller(), &SupplierController::isLoadingChanged, this, &SupplierView::rebuild);
    rebuild();
}

SupplierView::~SupplierView() = default;

QStringList SupplierView::detailLines(const Supplier& supplier) {
    QStringList lines;
    if (supplier.telepon && !supplier.telepon->isEmpty())
        lines << QStringLiteral("📞 ") + *supplier.telepon;
    if (supplier.alamat && !supplier.alamat->isEmpty())
        lines << QStringLiteral("📍 ") + *supplier.alamat;
    return lines;
}

void SupplierView::rebuild() {
    if (controller().isLoading()) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    const QList<Supplier>& suppliers = controller().supplierList();
    if (suppliers.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_scroll->setWidget(buildCards(suppliers));
    m_body->setCurrentWidget(m_scroll);
}

QWidget* SupplierView::buildCards(const QList<Supplier>& suppliers) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("supplierCards"));
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 6, 0);
    cards->setSpacing(8);
    for (const Supplier& supplier : suppliers) {
        auto* card =
            new ListItemCard(ListItemCard::glyphAvatar(Glyph::Truck, kAccent, kAccentLight),
                             supplier.nama, detailLines(supplier), content);
        card->setObjectName(
            QStringLiteral("supplierCard_%1").arg(supplier.id_supplier.value_or(0)));
        connect(card->editButton(), &QToolButton::clicked, this,
                [this, supplier] { showFormDialog(supplier); });
        connect(card->deleteButton(), &QToolButton::clicked, this,
                [this, supplier] { confirmDelete(supplier); });
        cards->addWidget(card);
    }
    cards->addStretch(1);
    return content;
}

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
    ConfirmDialog::ask(this, QStringLiteral("hapusSupplierDialog"),
                       QStringLiteral("Hapus Supplier?"),
                       QStringLiteral("Yakin hapus supplier \"%1\"?").arg(supplier.nama),
                       QStringLiteral("Hapus"), [this, id] { controller().deleteSupplier(id); });
}
