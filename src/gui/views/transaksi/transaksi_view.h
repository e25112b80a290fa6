#pragma once

#include "core/controllers/member_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/kasir/nota_transaksi.h"
#include "core/models/produk.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class KeranjangTable;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SaranProdukList;
class ServiceRegistry;

// The till: search and barcode entry with a floating suggestion list over the cart, the cart
// table, and the payment panel (total, member, promotion code, money handed over or discount
// typed on the numpad, change, BAYAR); parks and restores carts.
//
// The cart and every business rule are TransaksiController's; the screen keeps only the texts
// being typed (money, discount, promotion) and a few display flags. The controllers it uses stay
// registered when the page is left, so returning to the till finds the same cart.
class TransaksiView final : public QWidget {
    Q_OBJECT
public:
    enum class Target { Bayar, Diskon };

    static constexpr int kMaxDigits = 12;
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
    Target target() const { return m_target; }
    QString uangText() const { return m_uangText; }
    QString diskonText() const { return m_diskonText; }
    // The texts as integers, 0 when empty.
    qint64 uangValue() const;
    qint64 diskonValue() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildLeftArea();
    QWidget* buildSearchRow(QWidget* parent);
    QWidget* buildRightPanel();
    QWidget* buildTotalPanel(QWidget* parent);
    QWidget* buildAmountDisplay(QWidget* parent);
    QWidget* buildQuickRow(QWidget* parent);
    QWidget* buildNumpad(QWidget* parent);
    QWidget* buildChangeBox(QWidget* parent);

    // Finds or registers the three controllers and follows them; runs again when one of them
    // is released by the page that had registered it.
    void acquireControllers();
    template <class T> T* acquire();

    // Search and suggestions.
    void onSearchTextChanged(const QString& text);
    void refreshSuggestions();
    void placeSuggestions();
    void chooseSaran(const Produk& produk);
    void submitPencarian(const QString& text);
    void focusSearch();
    QCoro::Task<void> scanKamera();

    // Amounts.
    void setTarget(Target target);
    QString& targetText();
    // Makes `text` the current target's text, hands it to the controller and writes it into the
    // amount field.
    void setTargetText(const QString& text);
    void setUangText(const QString& text);
    void onAmountEdited(const QString& text);
    void tekanNumpad(const QString& key);
    void tambahUang(qint64 amount);
    void uangPas();
    void followUangBayar();
    void followDiskonPersen();

    // Redraws.
    void refreshCart();
    void refreshTotals();
    void refreshAmountDisplay();
    void refreshChange();
    void refreshMembers();
    void refreshMemberChoice();
    void refreshPaymentError();
    void refreshBayarButton();
    void refreshProcessing();

    // Actions and dialogs.
    void bayar();
    QCoro::Task<void> prosesBayar();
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
    Target m_target = Target::Bayar;
    QString m_uangText;
    QString m_diskonText;
    QTimer m_hideSuggestions;
    QTimer m_suggestionPause;
    bool m_focusedOnce = false;

    QWidget* m_leftArea = nullptr;
    QWidget* m_searchRow = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_clearSearch = nullptr;
    QToolButton* m_camera = nullptr;
    SaranProdukList* m_saran = nullptr;
    KeranjangTable* m_keranjang = nullptr;

    QWidget* m_rightPanel = nullptr;
    QLabel* m_totalAmount = nullptr;
    QWidget* m_totalLines = nullptr;
    QLabel* m_diskonLine = nullptr;
    QLabel* m_promoLine = nullptr;
    QLabel* m_ppnLine = nullptr;
    QComboBox* m_memberChoice = nullptr;
    QLineEdit* m_promoField = nullptr;
    QLabel* m_paymentError = nullptr;
    QPushButton* m_targetBayar = nullptr;
    QPushButton* m_targetDiskon = nullptr;
    QFrame* m_amountDisplay = nullptr;
    QLabel* m_amountText = nullptr;
    QLabel* m_amountKeyboard = nullptr;
    QLineEdit* m_amountField = nullptr;
    QWidget* m_quickRow = nullptr;
    QFrame* m_changeBox = nullptr;
    QLabel* m_changeLabel = nullptr;
    QLabel* m_changeAmount = nullptr;
    QPushButton* m_bayar = nullptr;
};
