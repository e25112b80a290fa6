#pragma once

#include "core/registry/service.h"

#include <QList>
#include <QObject>
#include <QString>

// The page index of the main layout and the menus that lead to the pages. The main layout
// registers it when it is first built and releases it when it closes.
class NavigationController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    // The pages of the main layout, by index.
    enum Page {
        Dashboard = 0,
        Kategori = 1,
        Produk = 2,
        Kasir = 3,
        Laporan = 4,
        Member = 5,
        Supplier = 6,
        PembelianStok = 7,
        Pengeluaran = 8,
        Pengaturan = 9,
        Penjualan = 10,
    };
    static constexpr int kPageCount = 11;
    // The index of an entry that opens the assistant instead of a page.
    static constexpr int kAssistant = -1;
    static constexpr int kCashierLevel = 2;

    // One entry of a menu. `icon` names an SVG of the program's icon set (":/icons/<icon>.svg");
    // `color` is the entry's own colour as "#RRGGBB", empty for the title bar's white.
    struct Entry {
        QString label;
        int index = 0;
        QString icon;
        QString color;
    };

    explicit NavigationController(QObject* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void changeIndex(int index);

    static bool isCashier(int levelUser) { return levelUser == kCashierLevel; }
    // The title bar's menu for a user of this level: the cashier's reduced one for level 2,
    // the full one for every other level.
    static QList<Entry> menuEntries(int levelUser);
    // The entries behind "Lainnya" (full menu only).
    static QList<Entry> lainnyaEntries();
    static bool isLainnyaIndex(int index) { return index >= Member && index <= Pengaturan; }
    // The page's title as its app bar shows it.
    static QString pageTitle(int index);

signals:
    void currentIndexChanged(int index);

private:
    int m_currentIndex = Dashboard;
};
