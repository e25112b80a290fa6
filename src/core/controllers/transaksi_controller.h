#pragma once

#include "core/kasir/nota_transaksi.h"
#include "core/kasir/payment_figures.h"
#include "core/kasir/produk_lookup.h"
#include "core/models/cart_item.h"
#include "core/models/produk.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <optional>

class ApiService;
class ProdukController;
class ServiceRegistry;

// The till: the cart, the inputs of the payment (sale discount in percent, money handed over,
// promotion code, member), the pricing of the cart by the cloud service with a local fallback,
// completing a sale and parking carts.
//
// Pricing: every change of the cart, the discount or the money schedules one request 300 ms
// after the last change; a change of the promotion code waits 450 ms first. Only the reply to
// the newest request is used, so the figures always belong to the last cart that was priced.
// While the service's figures are not in use (useServerCalculation false) the amount due is
// the cart total less the percentage discount, without promotion and tax.
class TransaksiController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<CartItem> cart READ cart NOTIFY cartChanged)
    Q_PROPERTY(
        qint64 diskonPersen READ diskonPersen WRITE setDiskonPersen NOTIFY diskonPersenChanged)
    Q_PROPERTY(qint64 uangBayar READ uangBayar WRITE setUangBayar NOTIFY uangBayarChanged)
    Q_PROPERTY(std::optional<qint64> selectedMemberId READ selectedMemberId WRITE
                   setSelectedMemberId NOTIFY selectedMemberIdChanged)
    Q_PROPERTY(QString kodePromo READ kodePromo WRITE setKodePromo NOTIFY kodePromoChanged)
    Q_PROPERTY(bool isCalculating READ isCalculating NOTIFY isCalculatingChanged)
    Q_PROPERTY(QString paymentError READ paymentError NOTIFY paymentErrorChanged)
    Q_PROPERTY(
        bool useServerCalculation READ useServerCalculation NOTIFY useServerCalculationChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)

    // The service's figures, from the last good reply.
    Q_PROPERTY(qint64 serverSubtotal READ serverSubtotal NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 diskonNominal READ diskonNominal NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 setelahDiskon READ setelahDiskon NOTIFY serverFiguresChanged)
    Q_PROPERTY(bool promoTerpakai READ promoTerpakai NOTIFY serverFiguresChanged)
    Q_PROPERTY(QString promoKode READ promoKode NOTIFY serverFiguresChanged)
    Q_PROPERTY(QString promoTipe READ promoTipe NOTIFY serverFiguresChanged)
    Q_PROPERTY(double promoNilai READ promoNilai NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 promoNominal READ promoNominal NOTIFY serverFiguresChanged)
    Q_PROPERTY(bool ppnAktif READ ppnAktif NOTIFY serverFiguresChanged)
    Q_PROPERTY(double ppnPersen READ ppnPersen NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 ppnNominal READ ppnNominal NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 totalBayar READ totalBayar NOTIFY serverFiguresChanged)
    Q_PROPERTY(qint64 serverKembalian READ serverKembalian NOTIFY serverFiguresChanged)

    // Derived from everything above.
    Q_PROPERTY(qint64 totalItem READ totalItem NOTIFY totalsChanged)
    Q_PROPERTY(qint64 totalHarga READ totalHarga NOTIFY totalsChanged)
    Q_PROPERTY(qint64 totalAkhir READ totalAkhir NOTIFY totalsChanged)
    Q_PROPERTY(qint64 kembalian READ kembalian NOTIFY totalsChanged)

public:
    static constexpr std::chrono::milliseconds kRecalculateDelay{300};
    static constexpr std::chrono::milliseconds kPromoDebounce{450};
    // How long BAYAR waits for the service to price the cart before it uses the local figures.
    static constexpr std::chrono::milliseconds kBayarPricingLimit{8000};
    static constexpr qint64 kMaxUangBayar = 999999999;
    static constexpr qsizetype kMaxSaran = 8;

    explicit TransaksiController(ServiceRegistry& registry, QObject* parent = nullptr);
    ~TransaksiController() override;

    // Installs the four watchers that reprice the cart (cart, discount, money, and the
    // promotion code after its debounce).
    void onInit() override;
    // Cancels the pending timers and removes the watchers.
    void onClose() override;

    // --- Cart -----------------------------------------------------------------------------
    const QList<CartItem>& cart() const { return m_cart; }
    // One more unit; refused with a warning when the stock held in the product runs out.
    void addToCart(const Produk& produk);
    // Sets a line's quantity; 0 or less removes it, above the stock is refused.
    void ubahJumlah(const Produk& produk, qint64 jumlah);
    void removeFromCart(const Produk& produk);
    // Empties the cart only ("Kosongkan"): discount, money, member and code stay.
    void kosongkanKeranjang();

    // --- Inputs ---------------------------------------------------------------------------
    qint64 diskonPersen() const { return m_diskonPersen; }
    qint64 uangBayar() const { return m_uangBayar; }
    std::optional<qint64> selectedMemberId() const { return m_selectedMemberId; }
    QString kodePromo() const { return m_kodePromo; }
    // Clamped to 0..100.
    void setDiskonPersen(qint64 persen);
    // Clamped to 0..999999999.
    void setUangBayar(qint64 uang);
    void setSelectedMemberId(std::optional<qint64> idMember);
    // Stored trimmed.
    void setKodePromo(const QString& kode);

    // --- Pricing state --------------------------------------------------------------------
    bool isCalculating() const { return m_requestsInFlight > 0; }
    // True while a repricing waits: for the promotion code's debounce or for the short delay
    // that gathers several changes into one request. The request itself is isCalculating.
    bool isRecalculationPending() const {
        return m_recalculateTimer.isActive() || m_promoDebounce.isActive();
    }
    QString paymentError() const { return m_paymentError; }
    bool useServerCalculation() const { return m_useServerCalculation; }
    bool isProcessing() const { return m_isProcessing; }
    const PaymentFigures& serverFigures() const { return m_figures; }
    qint64 serverSubtotal() const { return m_figures.serverSubtotal; }
    qint64 diskonNominal() const { return m_figures.diskonNominal; }
    qint64 setelahDiskon() const { return m_figures.setelahDiskon; }
    bool promoTerpakai() const { return m_figures.promoTerpakai; }
    QString promoKode() const { return m_figures.promoKode; }
    QString promoTipe() const { return m_figures.promoTipe; }
    double promoNilai() const { return m_figures.promoNilai; }
    qint64 promoNominal() const { return m_figures.promoNominal; }
    bool ppnAktif() const { return m_figures.ppnAktif; }
    double ppnPersen() const { return m_figures.ppnPersen; }
    qint64 ppnNominal() const { return m_figures.ppnNominal; }
    qint64 totalBayar() const { return m_figures.totalBayar; }
    qint64 serverKembalian() const { return m_figures.serverKembalian; }

    // Sum of the quantities.
    qint64 totalItem() const;
    // Sum of the lines' subtotals (after the per-unit discounts).
    qint64 totalHarga() const;
    // Amount due: the service's total while its figures are in use, else the local one.
    qint64 totalAkhir() const;
    // Change: the service's while its figures are in use, else money minus the local amount
    // due (negative while money is still owed).
    qint64 kembalian() const;
    // totalHarga less diskonPersen % of it (halves rounded away from zero), within 0..totalHarga.
    qint64 _fallbackTotalAkhir() const;

    // Prices the cart on the service now. A refusal or failure keeps the till working on the
    // local figures; with showError it is also shown as a toast. A `limit` above zero ends a
    // request that has not been answered within it (a failure like any other).
    QCoro::Task<void> recalculatePayment(bool showError = true,
                                         std::chrono::milliseconds limit = {});
    // Tests shorten the limit of the pricing done at BAYAR.
    void setBayarPricingLimit(std::chrono::milliseconds limit) { m_bayarPricingLimit = limit; }
    // Starts (or restarts) the 300 ms timer; an empty cart clears the figures instead.
    void _scheduleRecalculate();
    void _resetServerCalculation();
    // The request's "items": "id_produk", "jumlah", "harga_jual" per line, in cart order.
    QJsonArray _buildItemsForCalculation() const;
    // The client of the cloud service, when registered.
    ApiService* api() const;

    // --- Completing a sale ----------------------------------------------------------------
    // Stores the cart as a sale (sale row, lines and stock in one transaction, durable before
    // it reports), resets the till, refreshes the lists and emits transaksiBerhasil. When the
    // figures on show may belong to another state of the cart it prices the cart again first;
    // if that fails or takes longer than the BAYAR limit, the local figures are stored. A call
    // while a sale is being completed is ignored, and so is every change of the cart, its
    // inputs and the parked carts until it is done. Reports everything by toasts.
    QCoro::Task<void> prosesTransaksi();
    // The receipt data of the last completed sale.
    const std::optional<NotaTransaksi>& lastNota() const { return m_lastNota; }

    // --- Parked carts ---------------------------------------------------------------------
    // Parks the cart under `nama` (draft row and lines in one transaction) and empties it.
    // False when the cart is empty or the write failed (then the cart stays as it was).
    bool simpanDraft(const QString& nama);
    // Rows of penjualan_draft, newest first; empty when they cannot be read.
    QList<QVariantMap> getDraftList() const;
    // Replaces the cart by the parked one (lines whose product was deleted are left out), then
    // deletes the parked copy in one transaction. False, changing nothing, when there is no such
    // draft or it cannot be read; a failed delete keeps the draft and still restores the cart.
    bool loadDraft(qint64 idDraft);
    // Deletes the draft and its lines in one transaction. False when that failed.
    bool hapusDraft(qint64 idDraft);

    // --- Finding products (search field, barcode readers, camera) ------------------------
    // The product for a submitted text, from ProdukController's list: the first whose barcode
    // or kode_produk equals the trimmed text, else the first whose name contains it (any
    // letter case).
    std::optional<Produk> cariProduk(const QString& text);
    // Enter in the search field: adds the product found for the text (with the stock checks of
    // addToCart) and returns true; warns "Produk \"<text>\" tidak ditemukan" and returns false
    // when there is none; an empty text does nothing. Before the product list has first been
    // loaded, a code is looked up in the database and its product added at once; any other text
    // waits (true) and is searched for as above once the list is in, in the order of the scans.
    bool submitPencarian(const QString& text);
    // Texts submitted before the product list was loaded that still wait for it.
    qsizetype waitingScans() const { return m_waitingScans.size(); }
    // The suggestion list: at most `limit` products, in list order, whose name, barcode or
    // kode_produk contains the query (trimmed, any letter case).
    QList<Produk> saranProduk(const QString& query, qsizetype limit = kMaxSaran);
    // Makes the index of the codes and the texts for searching by name now, so that neither
    // the first scan nor the first suggestion waits for them.
    void prepareLookup();
    // Whether searches by name go through the index of the texts yet, which is made on the
    // thread pool after the list changed.
    bool isSearchIndexed() const { return m_lookup.hasIndex(); }
    // The lookup, for measuring it.
    const ProdukLookup& produkLookup() const { return m_lookup; }

signals:
    void cartChanged();
    void diskonPersenChanged();
    void uangBayarChanged();
    void selectedMemberIdChanged();
    void kodePromoChanged();
    void isCalculatingChanged();
    void paymentErrorChanged();
    void useServerCalculationChanged();
    void isProcessingChanged();
    void serverFiguresChanged();
    void totalsChanged();
    // A sale was stored and the till reset; the screen shows the success dialog.
    void transaksiBerhasil(const NotaTransaksi& nota);

private:
    qsizetype indexOf(const Produk& produk) const;
    // Every change of what is sent for pricing goes through here.
    void notifyCartChanged();
    // True, with a warning, while a sale is being completed.
    bool refusedWhileProcessing() const;
    void touchState() { ++m_stateVersion; }
    bool serverFiguresAreCurrent() const;
    void setPaymentError(const QString& text);
    void setUseServerCalculation(bool use);
    void setProcessing(bool processing);
    void requestStarted();
    void requestFinished();

    qint64 _simpanPenjualan(bool useServer, qint64 totalAkhir, qint64 kembalian);
    NotaTransaksi _buildNota(qint64 idPenjualan, bool useServer, qint64 totalAkhir,
                             qint64 kembalian) const;
    void _resetKasir();
    void _refreshAfterSale(const QList<qint64>& sold);

    ProdukLookup* lookup();
    // Makes the lookup's texts now and their index on the thread pool.
    void prepareSearch();
    bool submitFromList(const QString& trimmed);
    // Keeps a submitted text until `produk` has loaded its list.
    void waitForList(ProdukController* produk, const QString& trimmed);
    void submitWaitingScans();

    ServiceRegistry& m_registry;

    QList<CartItem> m_cart;
    qint64 m_diskonPersen = 0;
    qint64 m_uangBayar = 0;
    std::optional<qint64> m_selectedMemberId;
    QString m_kodePromo;
    QString m_paymentError;
    bool m_useServerCalculation = false;
    bool m_isProcessing = false;
    PaymentFigures m_figures;
    int m_requestsInFlight = 0;

    // Each change of the priced state counts up m_stateVersion; m_pricedVersion is the state
    // the figures in use were computed for. m_latestRequest numbers the requests so that only
    // the newest reply is used.
    quint64 m_stateVersion = 1;
    quint64 m_pricedVersion = 0;
    quint64 m_latestRequest = 0;

    std::chrono::milliseconds m_bayarPricingLimit = kBayarPricingLimit;
    QTimer m_recalculateTimer;
    QTimer m_promoDebounce;
    QList<QMetaObject::Connection> m_watchers;

    ProdukLookup m_lookup;
    QPointer<ProdukController> m_lookupSource;
    QMetaObject::Connection m_lookupConnection;
    QMetaObject::Connection m_stokConnection;
    QFutureWatcher<ProdukLookup::SearchIndex> m_indexWatcher;
    QStringList m_waitingScans;
    QMetaObject::Connection m_waitingConnection;

    std::optional<NotaTransaksi> m_lastNota;
};
