#pragma once

#include "core/catalog/produk_list_logic.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/produk_controller.h"
#include "gui/views/main_layout/controller_lease.h"
#include "gui/widgets/barcode_scanner_widget.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class Card;
class ProdukRow;
class ProdukRowList;
class ListBody;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class SearchField;
class QVBoxLayout;
class ServiceRegistry;

// The product page: the product table with search, category filter, filter chips and paging;
// the product form for adding and editing; single and bulk deletes; label sheets for one or
// several products. Which products are shown, in which order and how many, is ProdukListLogic's.
class ProdukView final : public QWidget {
    Q_OBJECT
public:
    explicit ProdukView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~ProdukView() override;

    ProdukController& produkController() const { return m_produk.get(); }
    KategoriController& kategoriController() const { return m_kategori.get(); }

    const ProdukListState& listState() const { return m_state; }
    const ShownProdukList& shownList() const { return m_shown; }
    bool selectMode() const { return m_selectMode; }
    const QSet<qint64>& selectedIds() const { return m_selectedIds; }

    // Replaces the camera scanner behind the "Scan Barcode" button and the form's camera button
    // (the real camera page by default); an empty launcher hides both buttons.
    void setScanLauncher(BarcodeInputField::ScanLauncher launcher);

    // The products of the displayed rows, top to bottom.
    QList<Produk> displayedProduk() const;
    // Scrolls the displayed row at `index` (from 0) into view and returns it; null when there is
    // no such row.
    ProdukRow* showRow(int index);

    // Opens the product form: adding without `existing`, editing with it. Without any category
    // only the warning "Tambah kategori dulu sebelum menambah produk!" is shown.
    void showFormDialog(const std::optional<Produk>& existing = std::nullopt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSearch();
    QWidget* buildFilterBar();
    QWidget* buildSelectionBar();
    QWidget* buildCounterRow();
    QWidget* buildTable();

    QCoro::Task<void> fetchSalesData();
    void setProdukList();
    QCoro::Task<void> prepareSearchText();
    void onProdukListChanged();
    void onKategoriListChanged();
    void setSearchText(const QString& text);
    void setSelectMode(bool on);
    void toggleSelected(qint64 idProduk);
    void togglePilihSemua();
    void confirmDelete(const Produk& produk);
    void confirmBulkDelete();
    void cetakSelected();
    void cetak(const QList<Produk>& produk);

    // Redraws everything that depends on the list state; rows are rebuilt.
    void refresh();
    void refreshSelectionBar();
    void refreshSearchActions();
    void rebuildRows();
    ProdukRow* makeRow(int index, QWidget* parent);
    QWidget* makeFooter();
    void updateVisibleRows();
    void updateHeaderInset();
    std::optional<QString> kategoriName(qint64 idKategori) const;
    QList<qint64> pilihSemuaIds() const;

    ServiceRegistry& m_registry;
    ControllerLease<ProdukController> m_produk;
    ControllerLease<KategoriController> m_kategori;

    ProdukListLogic m_logic;
    ProdukListState m_state;
    ShownProdukList m_shown;
    bool m_selectMode = false;
    QSet<qint64> m_selectedIds;
    QHash<qint64, QString> m_kategoriNames;
    BarcodeInputField::ScanLauncher m_scanLauncher = &launchBarcodeScanner;
    // While several deletes run one after another, the page redraws once at the end.
    bool m_batch = false;
    bool m_listDirty = false;

    QPushButton* m_pilihButton = nullptr;
    SearchField* m_search = nullptr;
    QAction* m_scanSearch = nullptr;
    QComboBox* m_kategoriCombo = nullptr;
    QList<QPushButton*> m_chips;
    QWidget* m_selectionBar = nullptr;
    QCheckBox* m_pilihSemua = nullptr;
    QLabel* m_selectionInfo = nullptr;
    QPushButton* m_cetakSelected = nullptr;
    QPushButton* m_hapusSelected = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_reset = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
    QWidget* m_tableHeader = nullptr;
    ListBody* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    ProdukRowList* m_rowList = nullptr;
    int m_lastDisplayed = 0;
    quint64 m_latestSalesRead = 0;
};
