#pragma once

#include "core/controllers/member_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/kasir/nota_transaksi.h"
#include "core/models/produk.h"
#include "gui/views/transaksi/payment_panel.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class KeranjangTable;
class QAction;
class QLineEdit;
class QToolButton;
class SaranProdukList;
class ServiceRegistry;

// The till: search and barcode entry with a floating suggestion list over the cart, the cart
// table, and the payment panel (total, member, promotion code, money handed over or discount
// typed on the numpad, change, BAYAR); parks and restores carts.
//
// The cart and every business rule are TransaksiController's; the screen keeps only the search
// text and a few display flags, the payment panel the texts being typed. The controllers it uses
// stay registered when the page is left, so returning to the till finds the same cart.
class TransaksiView final : public QWidget {
    Q_OBJECT
public:
    using Target = PaymentPanel::Target;

    static constexpr int kHideSuggestionsMs = 200;
    // The suggestions follow the text once no key has come for this long: a person's next key
    // comes later, a barcode reader's within a few milliseconds, so a scan never builds a list.
    static constexpr int kSuggestionPauseMs = 30;

    explicit TransaksiView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~TransaksiView() override;

    TransaksiController* transaksiController() const { return m_transaksi; }

    // The query of the suggestion list: the search text trimmed, in lower case.
    QString query() const { return m_query; }
    bool suggestionsShown() const { return m_suggestionsShown; }
    Target target() const { return m_payment->target(); }
    QString uangText() const { return m_payment->uangText(); }
    QString diskonText() const { return m_payment->diskonText(); }
    // The texts as integers, 0 when empty.
    qint64 uangValue() const { return m_payment->uangValue(); }
    qint64 diskonValue() const { return m_payment->diskonValue(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildLeftArea();
    QWidget* buildSearchRow(QWidget* parent);
    // A spinner and a line under the search field while the product list is first loaded.
    QWidget* buildListLoading(QWidget* parent);
    void refreshListLoading();

    // Finds or registers the three controllers and follows them; runs again when one of them
    // is released by the page that had registered it.
    void acquireControllers();
    template <class T> T* acquire(const std::function<std::unique_ptr<T>()>& make = {});

    // Search and suggestions.
    void onSearchTextChanged(const QString& text);
    void refreshSuggestions();
    void placeSuggestions();
    void chooseSaran(const Produk& produk);
    void submitPencarian(const QString& text);
    void focusSearch();
    QCoro::Task<void> scanKamera();

    // Redraws.
    void refreshCart();
    void refreshProcessing();

    // Actions and dialogs.
    void showBerhasil(const NotaTransaksi& nota);
    // Prints the receipt of a stored sale; a printer failure is reported as such, saying that
    // the sale itself is stored. Nobody waits for it.
    QCoro::Task<void> cetakNota(NotaTransaksi nota);
    void askJumlah(const Produk& produk, qint64 jumlah);
    void askKosongkan();
    void simpanDraft();
    void muatDraft();

    ServiceRegistry& m_registry;
    QPointer<TransaksiController> m_transaksi;
    QPointer<ProdukController> m_produk;
    QPointer<MemberController> m_member;
    bool m_reacquirePending = false;

    QString m_query;
    bool m_suggestionsShown = false;
    QTimer m_hideSuggestions;
    QTimer m_suggestionPause;
    bool m_focusedOnce = false;

    QWidget* m_leftArea = nullptr;
    QWidget* m_searchRow = nullptr;
    QWidget* m_listLoading = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QToolButton* m_camera = nullptr;
    SaranProdukList* m_saran = nullptr;
    KeranjangTable* m_keranjang = nullptr;

    PaymentPanel* m_payment = nullptr;
};
