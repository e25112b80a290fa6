/*
 * Holds the till's cart and payment inputs and turns them into a stored sale. Cart edits and the
 * discount, paid amount and promo code call touchState and, through timers, lead to
 * recalculatePayment, whose reply is used only if it answers the latest request; otherwise totals
 * come from local arithmetic. prosesTransaksi freezes the inputs, reprices when the server figures
 * are not for the current state, stores the sale, its lines and the stock decrease in one
 * transaction, builds the receipt, resets the till and asks other controllers to refresh. Carts
 * can be parked in and restored from the penjualan_draft tables. Product search uses a lookup
 * built from ProdukController's list and kept current by its signals, with an index built on the
 * thread pool.
 */
#include "core/controllers/transaksi_controller.h"

#include "core/controllers/auth_controller.h"
#include "core/controllers/member_controller.h"
#include "core/controllers/penjualan_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/kasir_math.h"
#include "core/kasir/transaction_listener.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"

#include <QDebug>
#include <QJsonObject>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

#include <algorithm>
#include <utility>

TransaksiController::TransaksiController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {
    // A failed index build finishes without a result, so resultCount guards the hand-over and the
    // lookup keeps searching the texts in order.
    connect(&m_indexWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_indexWatcher.future().resultCount() > 0)
            m_lookup.takeIndex(m_indexWatcher.result());
    });
    // Single-shot and restarted by _scheduleRecalculate, so a burst of edits produces one pricing
    // request, kRecalculateDelay after the last edit.
    m_recalculateTimer.setSingleShot(true);
    m_recalculateTimer.setInterval(kRecalculateDelay);
    // Precise timers: coarse ones may fire up to 5 % early, and the delays are promises to
    // the cashier typing a code.
    m_recalculateTimer.setTimerType(Qt::PreciseTimer);
    // Timer-driven pricing passes showError=false: a failure only sets paymentError, without a
    // toast.
    connect(&m_recalculateTimer, &QTimer::timeout, this,
            [this] { recalculatePayment(/*showError=*/false); });

    // Each promo change restarts this timer, whose timeout in turn starts the recalculation timer,
    // so a typed code is priced about kPromoDebounce plus kRecalculateDelay after the last
    // keystroke.
    m_promoDebounce.setSingleShot(true);
    m_promoDebounce.setInterval(kPromoDebounce);
    m_promoDebounce.setTimerType(Qt::PreciseTimer);
    connect(&m_promoDebounce, &QTimer::timeout, this, &TransaksiController::_scheduleRecalculate);

    // Views bind to totalsChanged alone. kodePromoChanged is absent because a promo affects the
    // totals only through serverFiguresChanged.
    for (auto signal :
         {&TransaksiController::cartChanged, &TransaksiController::diskonPersenChanged,
          &TransaksiController::uangBayarChanged, &TransaksiController::serverFiguresChanged,
          &TransaksiController::useServerCalculationChanged})
        connect(this, signal, this, &TransaksiController::totalsChanged);
}

TransaksiController::~TransaksiController() = default;

// These connections are kept in m_watchers so onClose removes exactly them; those made in the
// constructor last as long as the object.
void TransaksiController::onInit() {
    m_watchers << connect(this, &TransaksiController::cartChanged, this,
                          &TransaksiController::_scheduleRecalculate);
    m_watchers << connect(this, &TransaksiController::diskonPersenChanged, this,
                          &TransaksiController::_scheduleRecalculate);
    m_watchers << connect(this, &TransaksiController::uangBayarChanged, this,
                          &TransaksiController::_scheduleRecalculate);
    // A promo change goes through the debounce rather than straight to _scheduleRecalculate.
    m_watchers << connect(this, &TransaksiController::kodePromoChanged, &m_promoDebounce,
                          qOverload<>(&QTimer::start));
}

void TransaksiController::onClose() {
    // Stopped first so no pending pricing fires once the controller is closing.
    m_recalculateTimer.stop();
    m_promoDebounce.stop();
    for (const QMetaObject::Connection& watcher : std::as_const(m_watchers))
        disconnect(watcher);
    m_watchers.clear();
}

// --- Toasts ---------------------------------------------------------------------------------

// --- Cart -----------------------------------------------------------------------------------

qsizetype TransaksiController::indexOf(const Produk& produk) const {
    // Compared by isSameProduk; -1 tells callers the product has no line yet.
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (m_cart.at(i).isSameProduk(produk))
            return i;
    }
    return -1;
}

// Used by cart edits, which warn by toast; the input setters below check m_isProcessing and return
// silently instead.
bool TransaksiController::refusedWhileProcessing() const {
    // What is sold is what the cashier confirmed with BAYAR: nothing changes until it is done.
    if (!m_isProcessing)
        return false;
    notify::peringatan(m_registry, QStringLiteral("Tunggu, transaksi sedang diproses"));
    return true;
}

void TransaksiController::notifyCartChanged() {
    touchState();
    emit cartChanged();
}

void TransaksiController::addToCart(const Produk& produk) {
    if (refusedWhileProcessing())
        return;
    const qsizetype index = indexOf(produk);
    if (index < 0) {
        // The stock checked is that of the Produk passed in; a stok of 0 or below is refused.
        if (produk.stok < 1) {
            notify::peringatan(m_registry, QStringLiteral("Stok %1 habis").arg(produk.nama_produk));
        } else {
            m_cart.append(CartItem{produk, 1});
            notifyCartChanged();
        }
    } else {
        CartItem& line = m_cart[index];
        // The limit is the stock carried by the line since it was added: with stok 3 and jumlah 3,
        // another add only warns.
        if (line.jumlah < line.produk.stok) {
            ++line.jumlah;
            notifyCartChanged();
        } else {
            notify::peringatan(m_registry,
                               QStringLiteral("Stok %1 tidak mencukupi").arg(produk.nama_produk));
        }
    }
    // Called also when the add was refused, which restarts the pricing delay.
    _scheduleRecalculate();
}

void TransaksiController::ubahJumlah(const Produk& produk, qint64 jumlah) {
    if (refusedWhileProcessing())
        return;
    const qsizetype index = indexOf(produk);
    if (index < 0)
        return;
    // A quantity of 0 or below removes the line instead of storing it.
    if (jumlah <= 0) {
        removeFromCart(produk);
        return;
    }
    CartItem& line = m_cart[index];
    // Too large a quantity is refused whole, not clamped; the line keeps its old quantity.
    if (jumlah > line.produk.stok) {
        notify::peringatan(m_registry, QStringLiteral("Stok tidak mencukupi"));
        return;
    }
    line.jumlah = jumlah;
    notifyCartChanged();
    _scheduleRecalculate();
}

void TransaksiController::removeFromCart(const Produk& produk) {
    if (refusedWhileProcessing())
        return;
    const auto removed =
        m_cart.removeIf([&](const CartItem& line) { return line.isSameProduk(produk); });
    // removeIf returns the count removed, so an absent product emits nothing.
    if (removed > 0)
        notifyCartChanged();
    // On a now empty cart this resets the server figures at once.
    _scheduleRecalculate();
}

void TransaksiController::kosongkanKeranjang() {
    if (refusedWhileProcessing())
        return;
    if (m_cart.isEmpty())
        return;
    // No explicit _scheduleRecalculate here: the cartChanged connection made in onInit does it
    // while connected.
    m_cart.clear();
    notifyCartChanged();
}

// --- Inputs ---------------------------------------------------------------------------------

void TransaksiController::setDiskonPersen(qint64 persen) {
    // Inputs are frozen silently while a sale is processed, so the figures priced for BAYAR stay
    // the ones stored.
    if (m_isProcessing)
        return;
    // 150 becomes 100 and -5 becomes 0; a value equal to the current one after clamping emits
    // nothing.
    const qint64 clamped = std::clamp<qint64>(persen, 0, 100);
    if (clamped == m_diskonPersen)
        return;
    m_diskonPersen = clamped;
    touchState();
    emit diskonPersenChanged();
}

void TransaksiController::setUangBayar(qint64 uang) {
    if (m_isProcessing)
        return;
    // The paid amount is held within 0 to kMaxUangBayar.
    const qint64 clamped = std::clamp<qint64>(uang, 0, kMaxUangBayar);
    if (clamped == m_uangBayar)
        return;
    m_uangBayar = clamped;
    touchState();
    emit uangBayarChanged();
}

void TransaksiController::setSelectedMemberId(std::optional<qint64> idMember) {
    if (m_isProcessing)
        return;
    // The member is not sent in the pricing request, so choosing one neither calls touchState nor
    // triggers a recalculation.
    if (idMember == m_selectedMemberId)
        return;
    m_selectedMemberId = idMember;
    emit selectedMemberIdChanged();
}

void TransaksiController::setKodePromo(const QString& kode) {
    if (m_isProcessing)
        return;
    // "  ABC " and "ABC" count as the same code and do not restart the debounce.
    const QString trimmed = kode.trimmed();
    if (trimmed == m_kodePromo)
        return;
    m_kodePromo = trimmed;
    touchState();
    emit kodePromoChanged();
}

// --- Totals ---------------------------------------------------------------------------------

qint64 TransaksiController::totalItem() const {
    qint64 total = 0;
    for (const CartItem& line : m_cart)
        total += line.jumlah;
    return total;
}

qint64 TransaksiController::totalHarga() const {
    qint64 total = 0;
    for (const CartItem& line : m_cart)
        total += line.subtotal();
    return total;
}

qint64 TransaksiController::_fallbackTotalAkhir() const {
    // With percentOf giving 5,000 for 10 % of 50,000, the result is 45,000; the clamp keeps it
    // between 0 and the undiscounted total.
    const qint64 persen = std::clamp<qint64>(m_diskonPersen, 0, 100);
    const qint64 total = totalHarga();
    const qint64 diskon = kasir::percentOf(total, persen);
    return std::clamp<qint64>(total - diskon, 0, std::max<qint64>(total, 0));
}

qint64 TransaksiController::totalAkhir() const {
    return m_useServerCalculation ? m_figures.totalBayar : _fallbackTotalAkhir();
}

// The local change is negative when too little was paid; prosesTransaksi refuses that case before
// storing.
qint64 TransaksiController::kembalian() const {
    return m_useServerCalculation ? m_figures.serverKembalian : m_uangBayar - _fallbackTotalAkhir();
}

// --- Pricing --------------------------------------------------------------------------------

ApiService* TransaksiController::api() const {
    // Null when no ApiService is registered; recalculatePayment turns that into an ordinary
    // failure.
    return m_registry.find<ApiService>();
}

void TransaksiController::setPaymentError(const QString& text) {
    if (text == m_paymentError)
        return;
    m_paymentError = text;
    emit paymentErrorChanged();
}

void TransaksiController::setUseServerCalculation(bool use) {
    if (use == m_useServerCalculation)
        return;
    m_useServerCalculation = use;
    emit useServerCalculationChanged();
}

void TransaksiController::setProcessing(bool processing) {
    if (processing == m_isProcessing)
        return;
    m_isProcessing = processing;
    emit isProcessingChanged();
}

void TransaksiController::requestStarted() {
    // Counts overlapping requests so isCalculatingChanged fires only on the 0 to 1 and 1 to 0
    // transitions.
    if (++m_requestsInFlight == 1)
        emit isCalculatingChanged();
}

void TransaksiController::requestFinished() {
    if (--m_requestsInFlight == 0)
        emit isCalculatingChanged();
}

bool TransaksiController::serverFiguresAreCurrent() const {
    // Server figures count only when they were priced for the state version now current.
    return m_useServerCalculation && m_pricedVersion == m_stateVersion;
}

void TransaksiController::_scheduleRecalculate() {
    // Stop then start restarts the full delay; an empty cart is reset at once instead of priced.
    m_recalculateTimer.stop();
    if (m_cart.isEmpty()) {
        _resetServerCalculation();
        return;
    }
    m_recalculateTimer.start();
}

void TransaksiController::_resetServerCalculation() {
    // Replies to requests already on their way belong to a cart that is gone.
    ++m_latestRequest;
    m_pricedVersion = 0;
    setUseServerCalculation(false);
    setPaymentError(QStringLiteral(""));
    // Emits only when there were figures to clear.
    if (!(m_figures == PaymentFigures{})) {
        m_figures = PaymentFigures{};
        emit serverFiguresChanged();
    }
}

QJsonArray TransaksiController::_buildItemsForCalculation() const {
    QJsonArray items;
    for (const CartItem& line : m_cart) {
        // A line without an id is sent with id_produk 0.
        items.append(QJsonObject{{QStringLiteral("id_produk"), line.produk.id_produk.value_or(0)},
                                 {QStringLiteral("jumlah"), line.jumlah},
                                 {QStringLiteral("harga_jual"), line.produk.harga_jual}});
    }
    return items;
}

QCoro::Task<void> TransaksiController::recalculatePayment(bool showError,
                                                          std::chrono::milliseconds limit) {
    if (m_cart.isEmpty()) {
        _resetServerCalculation();
        co_return;
    }
    // This request prices the state as it is now, so a timer still waiting would only repeat it.
    m_recalculateTimer.stop();
    m_promoDebounce.stop();
    QPointer<TransaksiController> self(this);
    // Compared with m_latestRequest after the await, so only the newest request's reply is
    // applied; older ones only count down requestFinished.
    const quint64 request = ++m_latestRequest;
    // Taken before the await: an edit during the wait leaves m_pricedVersion behind the state, so
    // serverFiguresAreCurrent stays false.
    const quint64 version = m_stateVersion;
    // The fallbacks of a reply are those of the cart it was asked for.
    const qint64 totalHargaSent = totalHarga();
    const qint64 fallbackSent = _fallbackTotalAkhir();
    // Captured with the totals above so fromReply gets the values of the cart that was actually
    // sent.
    const qint64 uangSent = m_uangBayar;
    requestStarted();

    std::optional<QJsonObject> reply;
    QString failure;
    try {
        ApiService* service = api();
        if (!service)
            throw AppError(QStringLiteral("Layanan server belum tersedia"));
        ApiTimeouts timeouts;
        timeouts.total = limit;
        reply = co_await service->calculatePayment(
            m_diskonPersen, m_uangBayar, _buildItemsForCalculation(), m_kodePromo, timeouts);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // If the controller was destroyed during the await, nothing of it is touched, not even the
    // request counter.
    if (!self)
        co_return;
    // Counted down before the staleness check, so every started request ends isCalculating.
    requestFinished();
    if (request != m_latestRequest)
        co_return;

    // A reply whose status is not "success" shows the server's message, or a default text when it
    // has none, and falls back to local figures.
    if (reply && reply->value(QStringLiteral("status")).toString() != QLatin1String("success")) {
        const QJsonValue message = reply->value(QStringLiteral("message"));
        const QString text = message.isString() && !message.toString().isEmpty()
                                 ? message.toString()
                                 : QStringLiteral("Kalkulasi pembayaran gagal");
        if (showError)
            notify::peringatan(m_registry, text);
        setPaymentError(text);
        setUseServerCalculation(false);
        co_return;
    }

    if (reply) {
        try {
            const QJsonValue data = reply->value(QStringLiteral("data"));
            // A missing or null data becomes an empty object through toObject; any other
            // non-object is treated as a failure.
            if (!data.isUndefined() && !data.isNull() && !data.isObject())
                throw AppError(QStringLiteral("Nilai \"data\" pada balasan server tidak valid"));
            const PaymentFigures figures =
                PaymentFigures::fromReply(data.toObject(), totalHargaSent, fallbackSent, uangSent);
            m_figures = figures;
            m_pricedVersion = version;
            emit serverFiguresChanged();
            // promoError may be empty, which clears an earlier error.
            setPaymentError(figures.promoError);
            setUseServerCalculation(true);
            co_return;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    }

    // Reached when the call threw, the service was missing, or the data could not be read; failure
    // holds the reason.
    setUseServerCalculation(false);
    setPaymentError(failure);
    if (showError)
        notify::error(m_registry, "[Transaksi]",
                      QStringLiteral("Gagal hitung pembayaran server: ") + failure);
}

// --- Completing a sale ----------------------------------------------------------------------

QCoro::Task<void> TransaksiController::prosesTransaksi() {
    if (m_cart.isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        co_return;
    }
    // A second BAYAR while the first is still pricing would store the cart twice.
    if (m_isProcessing)
        co_return;
    QPointer<TransaksiController> self(this);
    // Set before any await: from here the cart and inputs refuse changes, so what is stored is
    // what was confirmed.
    setProcessing(true);

    // Figures computed for an earlier state of the cart (a change whose request has not been
    // answered yet) must not be stored with this one.
    if (!serverFiguresAreCurrent()) {
        // A service that never answers must not hold the sale: after the limit the local
        // figures apply.
        co_await recalculatePayment(/*showError=*/true, m_bayarPricingLimit);
        // The controller may be destroyed during the wait; nothing more is done then.
        if (!self)
            co_return;
    }
    // Checked again after the wait; on an empty cart processing is released before returning.
    if (m_cart.isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        setProcessing(false);
        co_return;
    }

    // Decided after the wait: a failed or timed-out repricing leaves stale figures, so the local
    // ones apply. Locally, a total of 45,000 paid with 50,000 gives 5,000 change.
    const bool useServer = serverFiguresAreCurrent();
    const qint64 totalAkhir = useServer ? m_figures.totalBayar : _fallbackTotalAkhir();
    const qint64 kembalian = useServer ? m_figures.serverKembalian : m_uangBayar - totalAkhir;
    // A short payment releases processing and stores nothing.
    if (m_uangBayar < totalAkhir) {
        notify::peringatan(m_registry, QStringLiteral("Uang pembayaran kurang"));
        setProcessing(false);
        co_return;
    }

    try {
        // The receipt and the sold ids are taken from the cart before _resetKasir empties it.
        const qint64 idPenjualan = _simpanPenjualan(useServer, totalAkhir, kembalian);
        NotaTransaksi nota = _buildNota(idPenjualan, useServer, totalAkhir, kembalian);
        QList<qint64> sold;
        for (const CartItem& line : std::as_const(m_cart)) {
            if (line.produk.id_produk)
                sold.append(*line.produk.id_produk);
        }
        // Released before the reset, whose calls go through kosongkanKeranjang and the setters,
        // which all refuse or ignore changes while processing.
        setProcessing(false);
        _resetKasir();
        _refreshAfterSale(sold);
        // m_lastNota is set before the signal so its handlers can read it.
        m_lastNota = nota;
        emit transaksiBerhasil(nota);
    } catch (const std::exception& e) {
        // On failure the cart and inputs stay as they were for another attempt.
        notify::error(m_registry, "[Transaksi]",
                      QStringLiteral("Gagal memproses transaksi: ") + errorText(e));
        setProcessing(false);
    }
}

qint64 TransaksiController::_simpanPenjualan(bool useServer, qint64 totalAkhir, qint64 kembalian) {
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    // One timestamp for the sale.
    const QString createdAt = m_registry.get<Clock>().nowIso();

    // The connection runs with synchronous=FULL: once commit() returns, the sale survives a
    // power cut.
    sql::Transaction transaction(db);

    // The statements end with this block, before the commit.
    qint64 idPenjualan = 0;
    {
        // The server path stores the server's subtotal and discount parts; the local path stores
        // totalHarga with zero in every discount column, the percentage showing only in the
        // diterima amount.
        sql::Prepared penjualan(
            db, QStringLiteral("INSERT INTO penjualan (id_member, total_item, total_harga, diskon, "
                               "promo_kode, promo_tipe, promo_nilai, promo_nominal, ppn_nominal, "
                               "bayar, diterima, kembalian, created_at, is_synced) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        penjualan.run({sql::optionalInt(m_selectedMemberId), totalItem(),
                       useServer ? m_figures.serverSubtotal : totalHarga(),
                       useServer ? m_figures.diskonNominal : qint64(0),
                       useServer ? sql::textOrNull(m_figures.promoKode) : QVariant(),
                       useServer ? sql::textOrNull(m_figures.promoTipe) : QVariant(),
                       useServer ? m_figures.promoNilai : 0.0,
                       useServer ? m_figures.promoNominal : qint64(0),
                       useServer ? m_figures.ppnNominal : qint64(0), m_uangBayar, totalAkhir,
                       kembalian, createdAt});
        // The new sale's id links each detail line and is returned for the receipt.
        idPenjualan = penjualan.lastInsertId();

        sql::Prepared detail(
            db,
            QStringLiteral("INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, "
                           "harga_jual, diskon, jumlah, subtotal, is_synced) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
        // Each statement is prepared once and run for every cart line.
        sql::Prepared stok(db,
                           QStringLiteral("UPDATE produk SET stok = stok - ? WHERE id_produk = ?"));
        // Each line's subtotal is (harga_jual - diskon) * jumlah: 12,000 less 2,000 times 3 gives
        // 30,000.
        for (const CartItem& line : std::as_const(m_cart)) {
            const Produk& p = line.produk;
            const QVariant idProduk = sql::optionalInt(p.id_produk);
            // The stored line amount is not clamped like the cart's: it is what the line says.
            detail.run({idPenjualan, idProduk, p.nama_produk, p.harga_jual, p.diskon, line.jumlah,
                        (p.harga_jual - p.diskon) * line.jumlah});
            // Relative to the stored stock, so a purchase or a sync since the line was made counts.
            stok.run({line.jumlah, idProduk});
        }
    }
    // Committed after the block so the prepared statements have ended; a throw before this point
    // leaves nothing committed.
    transaction.commit();
    return idPenjualan;
}

NotaTransaksi TransaksiController::_buildNota(qint64 idPenjualan, bool useServer, qint64 totalAkhir,
                                              qint64 kembalian) const {
    // Built from the cart and the same figures chosen for storing, so the receipt matches the
    // stored sale.
    NotaTransaksi nota;
    nota.idPenjualan = idPenjualan;
    for (const CartItem& line : m_cart) {
        const Produk& p = line.produk;
        nota.items.append(QVariantMap{
            {QStringLiteral("nama"), p.nama_produk},
            {QStringLiteral("qty"), line.jumlah},
            {QStringLiteral("harga"), p.harga_jual},
            {QStringLiteral("diskon"), p.diskon},
            {QStringLiteral("subtotal"), line.jumlah * (p.harga_jual - p.diskon)},
        });
    }
    nota.subtotal = useServer ? m_figures.serverSubtotal : totalHarga();
    nota.diskon = useServer ? m_figures.diskonNominal : 0;
    nota.promo = useServer ? m_figures.promoNominal : 0;
    nota.ppn = useServer ? m_figures.ppnNominal : 0;
    nota.total = totalAkhir;
    nota.bayar = m_uangBayar;
    nota.kembalian = kembalian;
    // The member's name comes from MemberController's loaded list; it stays unset when that
    // controller is absent or the member is not in its list.
    if (m_selectedMemberId) {
        if (const auto* members = m_registry.find<MemberController>()) {
            for (const Member& member : members->memberList()) {
                if (member.id_member == m_selectedMemberId) {
                    nota.namaMember = member.nama;
                    break;
                }
            }
        }
    }
    // Shop settings and cashier name are filled only when their controllers are registered.
    if (const auto* settings = m_registry.find<SettingController>())
        nota.setting = settings->setting();
    if (const auto* auth = m_registry.find<AuthController>())
        nota.namaKasir = auth->namaUser();
    return nota;
}

void TransaksiController::_resetKasir() {
    // Unlike simpanDraft, this also clears the promo code and the server figures.
    kosongkanKeranjang();
    setUangBayar(0);
    setDiskonPersen(0);
    setKodePromo(QString());
    setSelectedMemberId(std::nullopt);
    _resetServerCalculation();
}

void TransaksiController::_refreshAfterSale(const QList<qint64>& sold) {
    // None of these is waited for. The stock of the sold products is read again from the event
    // loop, so the success is reported first; the rest of the list has not changed, so it is
    // not reloaded. A closed product page simply drops the call.
    ProdukController::refreshStokLater(m_registry, sold);
    // Queued, so the history reload runs after the current handler has finished.
    if (auto* history = m_registry.find<PenjualanController>())
        QMetaObject::invokeMethod(history, &PenjualanController::fetchAll, Qt::QueuedConnection);
    TransactionListener::notify(m_registry, "[Transaksi]");
}

// --- Parked carts ---------------------------------------------------------------------------

bool TransaksiController::simpanDraft(const QString& nama) {
    // Parking refuses while a sale is processed, and on an empty cart warns and returns false.
    if (refusedWhileProcessing())
        return false;
    if (m_cart.isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Keranjang kosong"));
        return false;
    }
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Header and lines are written in one transaction, so a failure parks nothing.
        sql::Transaction transaction(db);
        // Only the name, member, discount percent and time are parked; the paid amount and promo
        // code are not.
        const qint64 idDraft =
            sql::insert(db, QStringLiteral("penjualan_draft"),
                        {{QStringLiteral("nama_draft"), nama},
                         {QStringLiteral("id_member"), sql::optionalInt(m_selectedMemberId)},
                         {QStringLiteral("diskon"), m_diskonPersen},
                         {QStringLiteral("created_at"), m_registry.get<Clock>().nowIso()}});
        {
            sql::Prepared line(db,
                               QStringLiteral("INSERT INTO penjualan_draft_detail "
                                              "(id_draft, id_produk, harga_jual, jumlah, subtotal) "
                                              "VALUES (?, ?, ?, ?, ?)"));
            // Each line keeps the price and subtotal it had in the cart.
            for (const CartItem& item : std::as_const(m_cart))
                line.run({idDraft, sql::optionalInt(item.produk.id_produk), item.produk.harga_jual,
                          item.jumlah, item.subtotal()});
        }
        transaction.commit();
    } catch (const std::exception& e) {
        // Only logged, with no toast; the false return lets the caller report it.
        qDebug().noquote() << "[Transaksi] simpanDraft gagal:" << errorText(e);
        return false;
    }

    // The till is cleared only after the commit succeeded.
    kosongkanKeranjang();
    setUangBayar(0);
    setDiskonPersen(0);
    setSelectedMemberId(std::nullopt);
    notify::sukses(m_registry, QStringLiteral("Draft \"%1\" berhasil disimpan").arg(nama));
    return true;
}

QList<QVariantMap> TransaksiController::getDraftList() const {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Newest first; a failed read returns an empty list, which looks like having no drafts.
        return sql::select(db,
                           QStringLiteral("SELECT * FROM penjualan_draft ORDER BY id_draft DESC"));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Transaksi] getDraftList gagal:" << errorText(e);
        return {};
    }
}

bool TransaksiController::loadDraft(qint64 idDraft) {
    if (refusedWhileProcessing())
        return false;
    std::optional<sql::Row> draft;
    QList<CartItem> restored;
    QSqlDatabase db;
    try {
        db = m_registry.get<DatabaseHelper>().database();
        draft = sql::selectOne(
            db, QStringLiteral("SELECT * FROM penjualan_draft WHERE id_draft = ?"), {idDraft});
        // An unknown id returns false without a log.
        if (!draft)
            return false;
        // The inner join leaves out lines whose product no longer exists, so they are not
        // restored. The product's own discount arrives as diskon_produk.
        const sql::Rows rows = sql::select(
            db,
            QStringLiteral("SELECT d.*, p.nama_produk, p.kode_produk, p.barcode, p.merk, "
                           "p.harga_beli, p.diskon AS diskon_produk, p.id_kategori, p.stok, "
                           "p.is_synced FROM penjualan_draft_detail d "
                           "INNER JOIN produk p ON p.id_produk = d.id_produk "
                           "WHERE d.id_draft = ?"),
            {idDraft});
        for (const sql::Row& row : rows) {
            // The parked price stays: a price change since parking does not reach this cart.
            QVariantMap map;
            // Product fields come from the join; harga_jual is not selected from produk, so the
            // row's value is the parked line's price.
            for (const QString& key : Produk::keys())
                map.insert(key, row.value(key));
            map.insert(QStringLiteral("diskon"), row.value(QStringLiteral("diskon_produk")));
            map.insert(QStringLiteral("harga_jual"), row.value(QStringLiteral("harga_jual")));
            // The parked quantity is taken as it is; stok is the current stored stock, which later
            // adds and quantity changes are compared against.
            restored.append(
                CartItem{Produk::fromMap(map), row.value(QStringLiteral("jumlah")).toLongLong()});
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Transaksi] loadDraft gagal:" << errorText(e);
        return false;
    }

    // The current cart is cleared only once every row has been read, so a failed read leaves it
    // untouched.
    kosongkanKeranjang();
    // Appended one at a time, each with its own cartChanged.
    for (const CartItem& line : std::as_const(restored)) {
        m_cart.append(line);
        notifyCartChanged();
    }
    const QVariant diskon = draft->value(QStringLiteral("diskon"));
    // A null discount becomes 0; setDiskonPersen also clamps the stored value.
    setDiskonPersen(diskon.isNull() ? 0 : diskon.toLongLong());
    const QVariant member = draft->value(QStringLiteral("id_member"));
    setSelectedMemberId(member.isNull() ? std::nullopt
                                        : std::optional<qint64>(member.toLongLong()));

    // Deleted only now that the cart holds it: a failure here keeps the draft, never loses it.
    if (!hapusDraft(idDraft))
        qDebug().noquote() << "[Transaksi] draft" << idDraft << "dipulihkan tetapi tidak terhapus";
    notify::sukses(m_registry, QStringLiteral("Keranjang berhasil dipulihkan dari draft"));
    return true;
}

bool TransaksiController::hapusDraft(qint64 idDraft) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        // Lines are deleted before the header, both in one transaction.
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_draft_detail WHERE id_draft = ?"),
                  {idDraft});
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_draft WHERE id_draft = ?"), {idDraft});
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Transaksi] hapusDraft gagal:" << errorText(e);
        return false;
    }
}

// --- Finding products -----------------------------------------------------------------------

ProdukLookup* TransaksiController::lookup() {
    auto* produk = m_registry.find<ProdukController>();
    // Without a ProdukController the lookup is emptied and callers get null.
    if (!produk) {
        m_lookup.clear();
        m_lookupSource = nullptr;
        return nullptr;
    }
    // A different controller instance: the old connections are dropped and the lookup is rebuilt
    // from the new list.
    if (produk != m_lookupSource) {
        disconnect(m_lookupConnection);
        disconnect(m_stokConnection);
        m_lookupSource = produk;
        // Rebuilt as soon as the list is reloaded (after a sale, a sync), so the next scan
        // does not pay for it; the texts for searching by name follow once the reload has
        // been handled, before the cashier types the next letter.
        m_lookupConnection = connect(produk, &ProdukController::produkListChanged, this, [this] {
            // The search texts are prepared on a zero-delay timer, after the handlers of this
            // reload have run.
            m_lookup.rebuild(m_lookupSource->produkList());
            QTimer::singleShot(0, this, [this] {
                if (m_lookup.isBuilt())
                    prepareSearch();
            });
        });
        // New stock only: the codes and names the lookup indexes are the same.
        m_stokConnection = connect(produk, &ProdukController::stokChanged, this, [this] {
            if (m_lookup.isBuilt())
                m_lookup.takeStok(m_lookupSource->produkList());
        });
        // Emptied so the check below rebuilds it from the new source.
        m_lookup.clear();
    }
    // Built lazily on first use after a clear.
    if (!m_lookup.isBuilt())
        m_lookup.rebuild(produk->produkList());
    return &m_lookup;
}

std::optional<Produk> TransaksiController::cariProduk(const QString& text) {
    const QString trimmed = text.trimmed();
    ProdukLookup* index = lookup();
    // Blank text or no product controller finds nothing.
    if (trimmed.isEmpty() || !index)
        return std::nullopt;
    const std::optional<qsizetype> found = index->find(trimmed);
    if (!found)
        return std::nullopt;
    // The lookup returns an index into its own list; a copy of that product is returned.
    return index->list().at(*found);
}

bool TransaksiController::submitPencarian(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    auto* produk = m_registry.find<ProdukController>();
    // While the list is not ready, each scan either goes through a database lookup or waits for
    // the list.
    if (produk && !produk->isListReady()) {
        // A reader's code is found through the database's indexes while the catalogue is still
        // being read; once one scan waits, the later ones wait behind it, so the cart keeps the
        // order of the scans.
        if (m_waitingScans.isEmpty()) {
            // The database is asked only when no scan is waiting, so a later scan cannot overtake
            // an earlier one.
            if (const std::optional<Produk> found = produk->findByCode(trimmed)) {
                addToCart(*found);
                return true;
            }
        }
        // A code the database did not find also waits and is looked up in the list later; true
        // means accepted, not yet added.
        waitForList(produk, trimmed);
        return true;
    }
    // With the list ready, waiting scans go first, then this one, keeping their order in the cart.
    submitWaitingScans();
    return submitFromList(trimmed);
}

bool TransaksiController::submitFromList(const QString& trimmed) {
    const std::optional<Produk> produk = cariProduk(trimmed);
    if (!produk) {
        notify::peringatan(m_registry,
                           QStringLiteral("Produk \"%1\" tidak ditemukan").arg(trimmed));
        return false;
    }
    addToCart(*produk);
    return true;
}

void TransaksiController::waitForList(ProdukController* produk, const QString& trimmed) {
    // Only one connection is kept, replaced on each wait; all waiting texts are in m_waitingScans.
    m_waitingScans.append(trimmed);
    disconnect(m_waitingConnection);
    // The load ends, with a list or with a failure, when isLoading goes back to false.
    m_waitingConnection = connect(produk, &ProdukController::isLoadingChanged, this, [this] {
        // Runs on every isLoading change and acts only when loading has ended, whether or not a
        // list arrived.
        auto* source = m_registry.find<ProdukController>();
        if (source && !source->isLoading())
            submitWaitingScans();
    });
}

void TransaksiController::submitWaitingScans() {
    disconnect(m_waitingConnection);
    // The queue is emptied before the loop, so a re-entrant call sees no scans left to submit.
    for (const QString& text : std::exchange(m_waitingScans, {}))
        submitFromList(text);
}

QList<Produk> TransaksiController::saranProduk(const QString& query, qsizetype limit) {
    QList<Produk> found;
    ProdukLookup* index = lookup();
    if (!index)
        return found;
    const QList<Produk>& list = index->list();
    // The query is trimmed and lowercased; suggestions returns positions in the lookup's list, at
    // most limit of them.
    for (const qsizetype i : index->suggestions(query.trimmed().toLower(), limit))
        found.append(list.at(i));
    return found;
}

void TransaksiController::prepareLookup() {
    // Builds the lookup if needed and then starts the index build in the background.
    if (lookup())
        prepareSearch();
}

void TransaksiController::prepareSearch() {
    // An index already present is not built again.
    if (m_lookup.hasIndex())
        return;
    // The texts are made here, where the list lives; indexing them takes longer (about 0.1 s of
    // processor time for 100,000 products) and is left to the pool. Searches read the texts in
    // order until the index arrives; an index of texts replaced meanwhile is dropped by the
    // lookup.
    auto work = m_lookup.indexWork();
    // Shared by the pool task and the watcher's future; the watcher's finished handler passes a
    // result to the lookup.
    auto promise = std::make_shared<QPromise<ProdukLookup::SearchIndex>>();
    m_indexWatcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            // A result is added only on success; finish is called on both paths so the watcher
            // always reports the end.
            promise->addResult(work());
        } catch (const std::exception& e) {
            // Without the index the search still works, reading every text.
            qDebug().noquote() << "[Transaksi] indeks pencarian gagal dibuat:" << e.what();
        }
        promise->finish();
    });
}
