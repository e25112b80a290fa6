/*
 * Maps each NavigationController page index to a factory that builds its widget, and also provides
 * the title bar's sync indicator factory and a placeholder page for indexes that have no factory.
 * The factories capture nothing: each builds a new widget from the registry and parent it is
 * called with, so calling one again gives a fresh page.
 */
#include "gui/views/main_layout/page_table.h"

#include "core/controllers/navigation_controller.h"
#include "gui/theme/theme.h"
#include "gui/views/dashboard/dashboard_view.h"
#include "gui/views/kategori/kategori_view.h"
#include "gui/views/laporan/laporan_view.h"
#include "gui/views/main_layout/sync_status_indicator.h"
#include "gui/views/member/member_view.h"
#include "gui/views/pembelian/pembelian_view.h"
#include "gui/views/pengeluaran/pengeluaran_view.h"
#include "gui/views/penjualan/penjualan_view.h"
#include "gui/views/produk/produk_view.h"
#include "gui/views/setting/setting_view.h"
#include "gui/views/supplier/supplier_view.h"
#include "gui/views/transaksi/transaksi_view.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/app_bar_page.h"

#include <QLabel>
#include <QVBoxLayout>

PageTable::Factory PageTable::pageFactory(int index) {
    // Each case returns a factory for one view. An index without a case gets an empty Factory,
    // which converts to false and must not be called.
    switch (index) {
    case NavigationController::Dashboard:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new DashboardView(registry, parent);
        };
    case NavigationController::Kasir:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new TransaksiView(registry, parent);
        };
    case NavigationController::Pengaturan:
        // Settings is the only page here that the table wraps itself. Its SettingView is made
        // without a parent and handed to an AppBarPage titled "Pengaturan", and the object name
        // marks the whole page.
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            auto* page =
                new AppBarPage(QStringLiteral("Pengaturan"), new SettingView(registry), parent);
            page->setObjectName(QStringLiteral("pengaturanPage"));
            return page;
        };
    case NavigationController::Produk:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new ProdukView(registry, parent);
        };
    case NavigationController::Kategori:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new KategoriView(registry, parent);
        };
    case NavigationController::Member:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new MemberView(registry, parent);
        };
    case NavigationController::Supplier:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new SupplierView(registry, parent);
        };
    case NavigationController::PembelianStok:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new PembelianView(registry, parent);
        };
    case NavigationController::Penjualan:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new PenjualanView(registry, parent);
        };
    case NavigationController::Laporan:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new LaporanView(registry, parent);
        };
    case NavigationController::Pengeluaran:
        return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
            return new PengeluaranView(registry, parent);
        };
    default:
        return {};
    }
}

PageTable::Factory PageTable::syncStatusIndicatorFactory() {
    // Built like the pages, from the registry it is called with and under the given parent.
    return [](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
        return new SyncStatusIndicator(registry, parent);
    };
}

QWidget* PageTable::placeholderPage(const QString& title, QWidget* parent) {
    // The body is made without a parent and handed, with the title, to the AppBarPage at the end.
    auto* body = new QWidget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    // Stretches of 1 above and 2 below split the spare height one to two. The icon and text
    // therefore sit at about a third of the body's height, not in the middle.
    layout->addStretch(1);
    auto* symbol = new QLabel(body);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/construction.svg"), Theme::outline(), 56)
            .pixmap(56, 56));
    layout->addWidget(symbol);
    layout->addSpacing(12);
    auto* text = new QLabel(emptyStateText(), body);
    text->setObjectName(QStringLiteral("emptyStateLabel"));
    text->setAlignment(Qt::AlignCenter);
    // The colour is given by its theme name through Theme::css rather than as a fixed value.
    text->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant; font-size: 15px;")));
    layout->addWidget(text);
    layout->addStretch(2);

    auto* page = new AppBarPage(title, body, parent);
    page->setObjectName(QStringLiteral("placeholderPage"));
    return page;
}
