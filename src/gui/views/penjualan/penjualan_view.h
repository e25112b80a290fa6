#pragma once

#include "core/controllers/penjualan_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

class LazyList;
class ListBody;
class QLabel;
class QPushButton;
class QTabWidget;
class SearchField;
class ServiceRegistry;

// The sales history page: the stored sales (searchable, loaded in windows as the list scrolls)
// with their detail, reprint, return and deletion; the returns; and the archive of deleted
// sales. The controller outlives the page; the search starts empty at every visit.
class PenjualanView final : public QWidget {
    Q_OBJECT
public:
    explicit PenjualanView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~PenjualanView() override;

    PenjualanController& controller() const { return m_controller.get(); }
    QTabWidget* tabs() const { return m_tabs; }
    SearchField* searchField() const { return m_search; }
    LazyList* penjualanList() const { return m_penjualanList; }
    LazyList* returnList() const { return m_returnList; }
    LazyList* deletedList() const { return m_deletedList; }
    // Whether a dialog of this sale's card is open.
    bool isBusy(qint64 idPenjualan) const { return m_busy.contains(idPenjualan); }

    void showDetail(const QVariantMap& penjualan);
    void showReturn(const QVariantMap& penjualan);
    void confirmDelete(const QVariantMap& penjualan);
    void showReturnDetail(const QVariantMap& ret);
    void confirmKosongkanReturn();
    void confirmKosongkanDeleted();

    // "2025-03-14T09:05:12.345" -> "2025-03-14 09:05"; a shorter text as stored.
    static QString waktu(const QVariant& stored);
    // The sale card's total: what was received when stored, else worked out from the parts.
    static qint64 totalKartu(const QVariantMap& penjualan);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPenjualanTab();
    QWidget* buildReturnTab();
    QWidget* buildDeletedTab();
    QWidget* makeSaleCard(int index, QWidget* column);
    QWidget* makeReturnCard(int index, QWidget* column);
    QWidget* makeDeletedCard(int index, QWidget* column);
    void redrawPenjualan();
    void redrawReturn();
    void redrawDeleted();
    // Marks the sale's card busy until `dialog` closes; false when it is busy already.
    bool holdCard(qint64 idPenjualan, QWidget* dialog);
    QCoro::Task<void> cetak(QVariantMap penjualan, QList<QVariantMap> lines);

    ServiceRegistry& m_registry;
    ControllerLease<PenjualanController> m_controller;
    QTabWidget* m_tabs = nullptr;
    SearchField* m_search = nullptr;
    QTimer m_searchDelay;
    ListBody* m_penjualanBody = nullptr;
    ListBody* m_returnBody = nullptr;
    ListBody* m_deletedBody = nullptr;
    LazyList* m_penjualanList = nullptr;
    LazyList* m_returnList = nullptr;
    LazyList* m_deletedList = nullptr;
    QLabel* m_returnCount = nullptr;
    QLabel* m_deletedCount = nullptr;
    QPushButton* m_kosongkanReturn = nullptr;
    QPushButton* m_kosongkanDeleted = nullptr;
    QSet<qint64> m_busy;
    // The sales the list shows: its first sale and how many, to tell an older window added at
    // the end from a new list.
    qint64 m_penjualanFirst = -1;
    qsizetype m_penjualanShown = 0;
};
