/*
 * Holds the current page index of the main layout and builds the fixed menus of the title bar and
 * of "Lainnya". changeIndex is the only path that moves the index and emits currentIndexChanged;
 * the menu builders and pageTitle depend on nothing but their argument.
 */
#include "core/controllers/navigation_controller.h"

NavigationController::NavigationController(QObject* parent) : QObject(parent) {}

void NavigationController::changeIndex(int index) {
    // Out-of-range indices, kAssistant among them, are ignored, and choosing the page already open
    // emits nothing.
    if (index < 0 || index >= kPageCount || index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged(index);
}

QList<NavigationController::Entry> NavigationController::menuEntries(int levelUser) {
    // Level 2 gets five entries without Dashboard or Laporan; the last one opens the assistant
    // through kAssistant instead of a page.
    if (isCashier(levelUser)) {
        return {
            {QStringLiteral("Kasir"), Kasir, QStringLiteral("point_of_sale"), {}},
            {QStringLiteral("Produk"), Produk, QStringLiteral("inventory_2"), {}},
            {QStringLiteral("Penjualan"), Penjualan, QStringLiteral("receipt_long"), {}},
            {QStringLiteral("Kategori"), Kategori, QStringLiteral("category"), {}},
            {QStringLiteral("Velbo AI"), kAssistant, QStringLiteral("auto_awesome"), {}},
        };
    }
    // Entries are listed in the order the menu shows them, not in page-index order.
    return {
        {QStringLiteral("Dashboard"), Dashboard, QStringLiteral("dashboard"), {}},
        {QStringLiteral("Kasir"), Kasir, QStringLiteral("point_of_sale"), {}},
        {QStringLiteral("Kategori"), Kategori, QStringLiteral("category"), {}},
        {QStringLiteral("Produk"), Produk, QStringLiteral("inventory_2"), {}},
        {QStringLiteral("Penjualan"), Penjualan, QStringLiteral("receipt_long"), {}},
        {QStringLiteral("Laporan"), Laporan, QStringLiteral("bar_chart"), {}},
    };
}

QList<NavigationController::Entry> NavigationController::lainnyaEntries() {
    // Covers indices 5 to 9, exactly the range isLainnyaIndex accepts; each entry carries its own
    // colour.
    return {
        {QStringLiteral("Member"), Member, QStringLiteral("people"), QStringLiteral("#FF9800")},
        {QStringLiteral("Supplier"), Supplier, QStringLiteral("local_shipping"),
         QStringLiteral("#2196F3")},
        {QStringLiteral("Pembelian Stok"), PembelianStok, QStringLiteral("shopping_bag"),
         QStringLiteral("#2196F3")},
        {QStringLiteral("Pengeluaran"), Pengeluaran, QStringLiteral("money_off"),
         QStringLiteral("#FF5722")},
        {QStringLiteral("Pengaturan"), Pengaturan, QStringLiteral("settings"),
         QStringLiteral("#607D8B")},
    };
}

QString NavigationController::pageTitle(int index) {
    switch (index) {
    case Dashboard:
        return QStringLiteral("Dashboard");
    case Kategori:
        return QStringLiteral("Kategori");
    case Produk:
        return QStringLiteral("Produk");
    case Kasir:
        return QStringLiteral("Kasir");
    case Laporan:
        return QStringLiteral("Laporan");
    case Member:
        return QStringLiteral("Member");
    case Supplier:
        return QStringLiteral("Supplier");
    case PembelianStok:
        return QStringLiteral("Pembelian Stok");
    case Pengeluaran:
        return QStringLiteral("Pengeluaran");
    case Pengaturan:
        return QStringLiteral("Pengaturan");
    case Penjualan:
        return QStringLiteral("Penjualan");
    }
    // Any index outside the enum, such as kAssistant, gets an empty title.
    return {};
}
