/*
 * Answers a question about one store in Indonesian from its figures and the guide texts, without
 * an outside model. answer lower-cases the question once parse has stripped any appended product.
 * It then tries keyword groups in a fixed order: guide, overview, supplier debt, stock levels,
 * slow and best sellers, profit, revenue, one product, and the guide again; the first group that
 * fits gives the answer. periodOf turns words of the question into the date range of the figures,
 * and the helpers in the anonymous namespace format each kind of answer. summary returns today's
 * and this month's profit breakdown for grounding a model.
 */
#include "assistant/shop_assistant.h"

#include "core/guide/guide_texts.h"
#include "pricing/payment_calculator.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace tarvo::cloud {

namespace {

QString rp(qint64 amount) {
    return PaymentCalculator::rupiah(amount);
}

QString bold(const QString& name) {
    return QStringLiteral("**") + name + QStringLiteral("**");
}

const QStringList monthNames{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                             QStringLiteral("Apr"), QStringLiteral("Mei"), QStringLiteral("Jun"),
                             QStringLiteral("Jul"), QStringLiteral("Agu"), QStringLiteral("Sep"),
                             QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Des")};

// QDate months run from 1 to 12, hence the -1 into the twelve names; with dayLabel the 5th of
// March reads "5 Mar" followed by the year.
QString monthLabel(const QDate& date) {
    return monthNames.at(date.month() - 1) + QLatin1Char(' ') + QString::number(date.year());
}

QString dayLabel(const QDate& date) {
    return QString::number(date.day()) + QLatin1Char(' ') + monthLabel(date);
}

// A plain substring test that is case-sensitive, so callers lower-case the text first; a phrase
// also matches inside longer words, as "laku" does inside "kurang laku".
bool containsAny(const QString& text, std::initializer_list<const char*> phrases) {
    return std::any_of(phrases.begin(), phrases.end(),
                       [&](const char* phrase) { return text.contains(QLatin1String(phrase)); });
}

// A period the question names, with the words that name it in answers.
struct Period {
    DayRange days;
    QString label;
};

Period today(const QDate& date) {
    return {{date, date}, QStringLiteral("hari ini (%1)").arg(dayLabel(date))};
}

// The whole calendar month, later days included, as the dashboard counts the month.
Period thisMonth(const QDate& date) {
    const QDate first(date.year(), date.month(), 1);
    // Adding a month and stepping back a day lands on the month's last day whatever its length,
    // e.g. day 29 for February of a leap year.
    return {{first, first.addMonths(1).addDays(-1)},
            QStringLiteral("bulan ini (%1)").arg(monthLabel(date))};
}

enum class DefaultPeriod { Today, Month };

// The first phrase found wins, so "bulan lalu" is tried before the bare "bulan", and every named
// period beats the bare "hari"; like all these tests, each phrase also matches inside longer
// words.
Period periodOf(const QString& text, const QDate& date, DefaultPeriod fallback) {
    if (text.contains(QLatin1String("kemarin"))) {
        const QDate day = date.addDays(-1);
        return {{day, day}, QStringLiteral("kemarin (%1)").arg(dayLabel(day))};
    }
    if (text.contains(QLatin1String("minggu lalu"))) {
        // dayOfWeek runs from Monday 1 to Sunday 7: on a Wednesday, 1 - 3 = -2 steps back to this
        // Monday and the extra -7 to the Monday before, so the range runs from last week's Monday
        // to its Sunday.
        const QDate monday = date.addDays(1 - date.dayOfWeek() - 7);
        return {{monday, monday.addDays(6)},
                QStringLiteral("minggu lalu (%1 - %2)")
                    .arg(dayLabel(monday), dayLabel(monday.addDays(6)))};
    }
    if (text.contains(QLatin1String("minggu ini"))) {
        // Unlike the month, which covers all its days, this week stops at today rather than at its
        // Sunday.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        return {{monday, date},
                QStringLiteral("minggu ini (%1 - %2)").arg(dayLabel(monday), dayLabel(date))};
    }
    if (text.contains(QLatin1String("bulan lalu"))) {
        // Stepping back from the first of the month always gives a valid day; the range then ends
        // on that month's last day, as in thisMonth.
        const QDate first = QDate(date.year(), date.month(), 1).addMonths(-1);
        return {{first, first.addMonths(1).addDays(-1)},
                QStringLiteral("bulan lalu (%1)").arg(monthLabel(first))};
    }
    if (text.contains(QLatin1String("tahun ini"))) {
        return {{QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)},
                QStringLiteral("tahun ini (%1)").arg(date.year())};
    }
    if (text.contains(QLatin1String("bulan")))
        return thisMonth(date);
    if (text.contains(QLatin1String("hari ini")) || text.contains(QLatin1String("hari")))
        return today(date);
    // With no period word the caller's default applies: answer passes Today for profit and revenue
    // and Month for the seller lists.
    return fallback == DefaultPeriod::Today ? today(date) : thisMonth(date);
}

// The question without the product the program appended to it, and that product's name.
struct ParsedMessage {
    QString question;
    QString productHint;
};

ParsedMessage parse(const QString& message) {
    // Example: "berapa stoknya? (produk: Kopi Susu)" gives the question "berapa stoknya?" and the
    // hint "Kopi Susu"; the lazy capture before the trailing \s* keeps blanks out of the name, and
    // a name that holds a parenthesis does not match, so the whole message stays the question.
    static const QRegularExpression appended(
        QStringLiteral("\\s*\\(produk:\\s*([^()]+?)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = appended.match(message);
    if (!match.hasMatch())
        return {message.trimmed(), {}};
    return {message.first(match.capturedStart()).trimmed(), match.captured(1)};
}

// Words of a question that do not name a product.
const QStringList& fillerWords() {
    // nameWords compares whole words case-sensitively against this list, so it holds lower-case
    // forms and callers pass lower-cased text.
    static const QStringList words =
        QStringLiteral(
            "berapa berapakah brp harga harganya hargany stok stoknya diskon diskonnya potongan "
            "kode "
            "kodenya barcode barcodenya kategori kategorinya merk merknya jual beli modal produk "
            "barang apa apakah ada yang itu ini nya sisa masih dong ya kak untuk dari di ke tolong "
            "cek info saat sekarang tersebut tadi item punya jenis nomor sih kah gak tidak dan "
            "atau "
            "sama mau tahu tau lihat kasih")
            .split(QLatin1Char(' '));
    return words;
}

// Example: "berapa stok kopi susu?" splits into berapa, stok, kopi and susu; the first two are
// filler, so ["kopi", "susu"] remain. Words under three characters are dropped whatever they are.
QStringList nameWords(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
    QStringList words;
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        if (word.size() >= 3 && !fillerWords().contains(word))
            words.append(word);
    }
    return words;
}

// What a product question asks about.
struct Attributes {
    bool hargaJual = false;
    bool hargaBeli = false;
    bool stok = false;
    bool diskon = false;
    bool kode = false;
    bool barcode = false;
    bool kategori = false;
    bool merk = false;

    bool any() const {
        return hargaJual || hargaBeli || stok || diskon || kode || barcode || kategori || merk;
    }
};

Attributes attributesOf(const QString& text) {
    Attributes a;
    a.hargaBeli = containsAny(text, {"harga beli", "harga modal", "modal"});
    // A bare "harga" means the selling price only when no buying price was asked: "harga modal
    // kopi" sets hargaBeli alone, while "harga jual dan modal" sets both.
    a.hargaJual = containsAny(text, {"harga jual", "harganya", "harga nya", "berapa harga"}) ||
                  (text.contains(QLatin1String("harga")) && !a.hargaBeli);
    a.stok = containsAny(text, {"stok", "stock", "sisa"});
    a.diskon = containsAny(text, {"diskon", "potongan", "promo"});
    a.barcode = text.contains(QLatin1String("barcode"));
    // "sku" counts as a code question only when the barcode was not asked about.
    a.kode =
        text.contains(QLatin1String("kode")) || (text.contains(QLatin1String("sku")) && !a.barcode);
    a.kategori = text.contains(QLatin1String("kategori"));
    a.merk = containsAny(text, {"merk", "merek", "brand"});
    return a;
}

QString orNotSet(const QString& value) {
    return value.trimmed().isEmpty() ? QStringLiteral("belum diisi") : value;
}

// A count of zero or below is marked habis, and a negative count is shown as it stands.
QString stockText(qint64 stok) {
    return stok <= 0 ? QStringLiteral("%1 (habis)").arg(stok) : QString::number(stok);
}

QString priceAfterDiscount(const ProductInfo& p) {
    // The clamp keeps the shown price between zero and the sale price: a sale price of 10000 with
    // a discount of 12000 shows 0, and a negative discount counts as none.
    const qint64 diskon = std::clamp(p.diskon, qint64{0}, p.hargaJual);
    return rp(p.hargaJual - diskon);
}

// Writes one line for each attribute asked, in the fixed order below whatever order the question
// used, joined with newlines.
QString productAnswer(const ProductInfo& p, const Attributes& asked) {
    const QString name = bold(p.nama);
    QStringList lines;
    if (asked.hargaJual) {
        QString line = QStringLiteral("Harga jual %1: %2").arg(name, rp(p.hargaJual));
        if (p.diskon > 0)
            line += QStringLiteral(", diskon %1 per unit, jadi %2")
                        .arg(rp(p.diskon), priceAfterDiscount(p));
        lines.append(line + QLatin1Char('.'));
    }
    if (asked.hargaBeli)
        lines.append(QStringLiteral("Harga beli %1: %2.").arg(name, rp(p.hargaBeli)));
    if (asked.stok)
        lines.append(QStringLiteral("Stok %1 saat ini: %2.").arg(name, stockText(p.stok)));
    if (asked.diskon) {
        lines.append(p.diskon > 0
                         ? QStringLiteral("Diskon %1: %2 per unit (harga jual %3 jadi %4).")
                               .arg(name, rp(p.diskon), rp(p.hargaJual), priceAfterDiscount(p))
                         : QStringLiteral("Diskon %1: tidak ada.").arg(name));
    }
    if (asked.kode)
        lines.append(QStringLiteral("Kode %1: %2.").arg(name, orNotSet(p.kode)));
    if (asked.barcode)
        lines.append(QStringLiteral("Barcode %1: %2.").arg(name, orNotSet(p.barcode)));
    if (asked.kategori)
        lines.append(
            QStringLiteral("Kategori %1: %2.")
                .arg(name, p.kategori.isEmpty() ? QStringLiteral("tidak diketahui") : p.kategori));
    if (asked.merk)
        lines.append(QStringLiteral("Merk %1: %2.").arg(name, orNotSet(p.merk)));
    if (!lines.isEmpty())
        return lines.join(QLatin1Char('\n'));

    // Named without saying what about it: the card of the product.
    return QStringList{
        name,
        QStringLiteral("- Harga jual: %1").arg(rp(p.hargaJual)),
        QStringLiteral("- Diskon: %1")
            .arg(p.diskon > 0 ? rp(p.diskon) + QStringLiteral(" per unit")
                              : QStringLiteral("tidak ada")),
        QStringLiteral("- Stok: %1").arg(stockText(p.stok)),
        QStringLiteral("- Kategori: %1")
            .arg(p.kategori.isEmpty() ? QStringLiteral("tidak diketahui") : p.kategori),
        QStringLiteral("- Kode: %1").arg(orNotSet(p.kode)),
        QStringLiteral("- Barcode: %1").arg(orNotSet(p.barcode)),
    }
        .join(QLatin1Char('\n'));
}

QString revenueAnswer(const PeriodTotals& t, const Period& period) {
    // The first arg fills %1 and %2 and the second fills %3 with the transaction count.
    return QStringLiteral("Penjualan %1: %2 dari %3 transaksi.")
        .arg(period.label, rp(t.penjualan))
        .arg(t.transaksi);
}

QString profitAnswer(const PeriodTotals& t, const Period& period) {
    // labaBersih and labaKotor come from PeriodTotals; a negative net figure keeps its sign and
    // gets the "(rugi)" mark.
    const qint64 laba = t.labaBersih();
    return QStringList{
        QStringLiteral("Laba bersih %1: %2%3")
            .arg(period.label, rp(laba), laba < 0 ? QStringLiteral(" (rugi)") : QString()),
        QStringLiteral("- Penjualan: %1 (%2 transaksi)").arg(rp(t.penjualan)).arg(t.transaksi),
        QStringLiteral("- HPP: %1").arg(rp(t.hpp)),
        QStringLiteral("- Laba kotor: %1").arg(rp(t.labaKotor())),
        QStringLiteral("- Pengeluaran: %1").arg(rp(t.pengeluaran)),
    }
        .join(QLatin1Char('\n'));
}

// Ranks are numbered from 1 in the order the figures returned the list.
QString salesList(const QList<ProductSales>& list) {
    QStringList lines;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ProductSales& p = list.at(i);
        // A product the store no longer has, sold before its name reached the service.
        const QString name =
            p.nama.isEmpty() ? QStringLiteral("barang yang sudah dihapus (id %1)").arg(p.idProduk)
                             : bold(p.nama);
        lines.append(QStringLiteral("%1. %2: %3 terjual (%4)")
                         .arg(i + 1)
                         .arg(name)
                         .arg(p.terjual)
                         .arg(rp(p.omzet)));
    }
    return lines.join(QLatin1Char('\n'));
}

QString stockList(const QList<ProductInfo>& list) {
    QStringList lines;
    for (qsizetype i = 0; i < list.size(); ++i)
        lines.append(QStringLiteral("%1. %2: stok %3")
                         .arg(i + 1)
                         .arg(bold(list.at(i).nama))
                         .arg(list.at(i).stok));
    return lines.join(QLatin1Char('\n'));
}

// The all-clear line needs both counts at zero; otherwise both sections appear, each reading
// "tidak ada" when its count is zero, with the habis section first when habisFirst is set.
QString stockAnswer(const StockLevels& s, bool habisFirst) {
    if (s.menipis == 0 && s.habis == 0)
        return QStringLiteral("Semua stok aman: tidak ada barang dengan stok %1 atau kurang.")
            .arg(ShopFigures::lowStockLimit);
    const QString low =
        s.menipis == 0
            ? QStringLiteral("Stok menipis (1-%1 unit): tidak ada.").arg(ShopFigures::lowStockLimit)
            : QStringLiteral("Stok menipis (1-%1 unit): %2 barang\n%3")
                  .arg(ShopFigures::lowStockLimit)
                  .arg(s.menipis)
                  .arg(stockList(s.menipisList));
    const QString empty =
        s.habis == 0
            ? QStringLiteral("Stok habis: tidak ada.")
            : QStringLiteral("Stok habis: %1 barang\n%2").arg(s.habis).arg(stockList(s.habisList));
    return habisFirst ? empty + QStringLiteral("\n\n") + low : low + QStringLiteral("\n\n") + empty;
}

QString debtAnswer(const QList<SupplierDebt>& debts) {
    if (debts.isEmpty())
        return QStringLiteral("Tidak ada hutang ke supplier yang tercatat.");
    // The heading sums totals and purchase counts over every supplier, so the loop builds it along
    // with the per-supplier lines that follow it.
    qint64 total = 0;
    qint64 count = 0;
    QStringList lines;
    for (const SupplierDebt& debt : debts) {
        total += debt.total;
        count += debt.pembelian;
        lines.append(QStringLiteral("- %1: %2 (%3 pembelian)")
                         .arg(debt.supplier.isEmpty() ? QStringLiteral("supplier tidak dikenal")
                                                      : debt.supplier,
                              rp(debt.total))
                         .arg(debt.pembelian));
    }
    return QStringLiteral("Hutang ke supplier: %1 dari %2 pembelian.\n").arg(rp(total)).arg(count) +
           lines.join(QLatin1Char('\n'));
}

QString fallbackAnswer() {
    return QStringLiteral(
        "Maaf, saya belum bisa menjawab pertanyaan itu. Saya bisa membantu dengan:\n"
        "- penjualan (omzet) dan laba hari ini atau bulan ini\n"
        "- barang paling laku dan kurang laku\n"
        "- stok menipis dan stok habis\n"
        "- hutang ke supplier\n"
        "- harga, stok, diskon, kode, barcode, dan kategori barang (sebutkan namanya)\n"
        "- cara memakai aplikasi, misalnya cara mencetak nota");
}

// The guide topic that fits the question best, with its steps that mention the question's
// words (all of them when only the topic's title matched). Empty when nothing fits.
QString guideAnswer(const QString& text, bool cashier) {
    // With no words left after filler and short words are dropped, nothing can score, so no guide
    // is offered.
    const QStringList words = nameWords(text);
    if (words.isEmpty())
        return {};
    const guide_texts::Topic* best = nullptr;
    QList<const guide_texts::Step*> bestSteps;
    int bestScore = 0;
    for (const guide_texts::Topic& topic : guide_texts::topics()) {
        // A cashier never gets a topic marked adminOnly.
        if (cashier && topic.adminOnly)
            continue;
        // Each question word found in the title adds 3, and each step adds 1 for every question
        // word it holds. Example: the words ["cetak", "nota"] against a title "Mencetak nota"
        // score 6 before any step counts.
        int score = 0;
        const QString title = topic.title.toLower();
        for (const QString& word : words)
            score += title.contains(word) ? 3 : 0;
        QList<const guide_texts::Step*> steps;
        for (const guide_texts::Step& step : topic.steps) {
            const QString stepText = (step.title + QLatin1Char(' ') + step.body).toLower();
            int stepScore = 0;
            for (const QString& word : words)
                stepScore += stepText.contains(word) ? 1 : 0;
            if (stepScore > 0)
                steps.append(&step);
            score += stepScore;
        }
        // The comparison is strict, so on a tie the earlier topic keeps its place.
        if (score > bestScore) {
            bestScore = score;
            best = &topic;
            bestSteps = steps;
        }
    }
    // A single title word (3) is enough, while matches only in steps need at least two hits.
    if (!best || bestScore < 2)
        return {};
    // Only the title matched, so every step of the topic is shown.
    if (bestSteps.isEmpty())
        for (const guide_texts::Step& step : best->steps)
            bestSteps.append(&step);
    QStringList lines{QStringLiteral("Panduan %1:").arg(best->title)};
    for (qsizetype i = 0; i < bestSteps.size(); ++i) {
        // Double quotes would read as a product name to the program's context rule.
        QString body = bestSteps.at(i)->body;
        body.replace(QLatin1Char('"'), QLatin1Char('\''));
        lines.append(QStringLiteral("%1. %2: %3").arg(i + 1).arg(bestSteps.at(i)->title, body));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ShopAssistant::answer(const Question& q) const {
    const ParsedMessage parsed = parse(q.message);
    const QString text = parsed.question.toLower();
    const qint64 store = q.storeId;

    // Blanks around the text let " cara " stand for the word alone (not "secara").
    const QString padded = QLatin1Char(' ') + text + QLatin1Char(' ');
    // Guide words are tried first, but an empty guide result falls through to the figures below.
    if (containsAny(padded, {" cara ", " caranya", "langkah", "panduan", "tutorial"})) {
        const QString guide = guideAnswer(text, q.cashier);
        if (!guide.isEmpty())
            return guide;
    }
    // An overview request gets today's and this month's profit, the month's best seller when there
    // is one, stock counts and the total supplier debt, separated by blank lines.
    if (containsAny(text, {"analisis", "analisa", "ringkasan", "rangkuman", "keuangan"})) {
        const Period day = today(q.today);
        const Period month = thisMonth(q.today);
        QStringList parts{profitAnswer(m_figures.totals(store, day.days), day),
                          profitAnswer(m_figures.totals(store, month.days), month)};
        const QList<ProductSales> best = m_figures.bestSellers(store, month.days);
        if (!best.isEmpty())
            parts.append(QStringLiteral("Paling laku %1: %2 (%3 terjual)")
                             .arg(month.label, bold(best.constFirst().nama))
                             .arg(best.constFirst().terjual));
        const StockLevels stock = m_figures.stockLevels(store);
        parts.append(QStringLiteral("Stok menipis: %1 barang, stok habis: %2 barang")
                         .arg(stock.menipis)
                         .arg(stock.habis));
        qint64 hutang = 0;
        for (const SupplierDebt& debt : m_figures.supplierDebts(store))
            hutang += debt.total;
        parts.append(QStringLiteral("Hutang ke supplier: %1").arg(rp(hutang)));
        return parts.join(QStringLiteral("\n\n"));
    }
    if (containsAny(text, {"hutang", "utang"}))
        return debtAnswer(m_figures.supplierDebts(store));
    if (containsAny(text, {"menipis", "hampir habis", "habis", "kosong", "stok rendah",
                           "stok sedikit", "restock", "perlu dibeli"}) &&
        !m_figures.productNamedIn(store, text)) {
        // Empty stock is listed first only when "habis" appears without "hampir habis" or
        // "menipis"; e.g. "barang apa yang habis?" lists it first.
        const bool habisFirst = text.contains(QLatin1String("habis")) &&
                                !text.contains(QLatin1String("hampir habis")) &&
                                !text.contains(QLatin1String("menipis"));
        return stockAnswer(m_figures.stockLevels(store), habisFirst);
    }
    // Slow sellers are tested before best sellers because "kurang laku" and "tidak laku" contain
    // "laku", which would otherwise select the best-seller list.
    if (containsAny(text, {"kurang laku", "tidak laku", "gak laku", "kurang laris", "tidak laris",
                           "paling sedikit", "jarang terjual", "sepi", "kurang diminati"})) {
        const Period period = periodOf(text, q.today, DefaultPeriod::Month);
        qint64 unsold = 0;
        // slowSellers also reports through unsold how many products sold nothing in the period.
        const QList<ProductSales> slow = m_figures.slowSellers(store, period.days, unsold);
        if (slow.isEmpty())
            return QStringLiteral("Belum ada barang yang tercatat di toko.");
        QString reply =
            QStringLiteral("Barang kurang laku %1:\n%2").arg(period.label, salesList(slow));
        if (unsold > 0)
            reply += QStringLiteral("\n%1 barang tidak terjual sama sekali pada periode itu.")
                         .arg(unsold);
        return reply;
    }
    if (containsAny(text, {"paling laku", "terlaris", "paling laris", "laris", "terlaku",
                           "best seller", "paling banyak terjual", "favorit", "laku"})) {
        const Period period = periodOf(text, q.today, DefaultPeriod::Month);
        const QList<ProductSales> best = m_figures.bestSellers(store, period.days);
        if (best.isEmpty())
            return QStringLiteral("Belum ada penjualan %1.").arg(period.label);
        return QStringLiteral("Barang paling laku %1:\n%2").arg(period.label, salesList(best));
    }
    // Profit is tested before revenue, so "laba penjualan" gets the profit breakdown.
    if (containsAny(text, {"laba", "untung", "profit", "rugi"})) {
        const Period period = periodOf(text, q.today, DefaultPeriod::Today);
        return profitAnswer(m_figures.totals(store, period.days), period);
    }
    if (containsAny(text, {"omzet", "omset", "pendapatan", "penjualan", "pemasukan", "jualan",
                           "transaksi"})) {
        const Period period = periodOf(text, q.today, DefaultPeriod::Today);
        return revenueAnswer(m_figures.totals(store, period.days), period);
    }

    // A product named in the text comes first; only when an attribute was asked do the appended
    // hint and then the question's non-filler words get tried. So "berapa stoknya? (produk: Kopi
    // Susu)" finds the product through the hint, since the hint is no longer part of the text.
    const Attributes asked = attributesOf(text);
    std::optional<ProductInfo> product = m_figures.productNamedIn(store, text);
    if (!product && asked.any()) {
        if (!parsed.productHint.isEmpty())
            product = m_figures.productByName(store, parsed.productHint);
        if (!product)
            product = m_figures.productWithWords(store, nameWords(text));
    }
    if (product)
        return productAnswer(*product, asked);
    // An attribute without a product found gets a prompt to name one rather than the general list.
    if (asked.any())
        return QStringLiteral("Maaf, saya tidak menemukan barang itu di data toko. Sebutkan nama "
                              "barangnya, misalnya: berapa stok Kopi Susu?");

    // Broader how-to words reach the guide only here, once the figures and product lookups have
    // found nothing.
    if (containsAny(text, {"bagaimana", "gimana", "bisa", "dimana", "di mana", "menu"})) {
        const QString guide = guideAnswer(text, q.cashier);
        if (!guide.isEmpty())
            return guide;
    }
    return fallbackAnswer();
}

QString ShopAssistant::summary(const Question& q) const {
    // Builds the same profit breakdown that answer gives for today and for the whole calendar
    // month.
    const Period day = today(q.today);
    const Period month = thisMonth(q.today);
    return profitAnswer(m_figures.totals(q.storeId, day.days), day) + QStringLiteral("\n\n") +
           profitAnswer(m_figures.totals(q.storeId, month.days), month);
}

} // namespace tarvo::cloud
