/*
 * Builds the made-up catalogue of a hardware and electrical shop: category names, product rows
 * with name, code, barcode, prices, discount and stock, member and supplier names, and the
 * product, line count and quantity of each sale line. A product's name is its index, multiplied by
 * a stride and shifted by an offset, read as a mixed-radix number over four word lists, so
 * neighbouring indexes get unlike names. offsets() is meant to be drawn once, and the same
 * CatalogueOffsets passed to every product() call. Every random value comes from the caller's
 * ShopRandom, so the order of calls decides what each row gets.
 */
#include "bangunan_catalogue.h"

#include "shop_random.h"

#include <cstdio>
#include <iterator>

namespace bangunan {
namespace {

const char* const kGroups[] = {"Perkakas Tangan",   "Cat dan Pelapis", "Pipa dan Sambungan",
                               "Instalasi Listrik", "Lampu",           "Baut dan Paku",
                               "Perekat",           "Material",        "Kunci dan Keamanan",
                               "Amplas dan Gerinda"};
// The empty first kind gives the bare group name, and the others begin with a space to join it; 10
// groups by 6 kinds make 60 names before a series number is added.
const char* const kGroupKinds[] = {"",        " Profesional", " Rumah Tangga",
                                   " Proyek", " Impor",       " Grosir"};

// Brand first, in capitals or as the maker writes it; then the item, a rating mark that often
// holds signs outside ASCII, and a size.
const char* const kBrands[] = {
    "KRISBOW", "Tekiro",    "NANKAI",  "Stanley",   "Wipro",     "Rucika",   "Maspion",
    "Broco",   "PANASONIC", "Philips", "Eterna",    "Supreme",   "Avian",    "Dulux",
    "Nippon",  "Jotun",     "Mowilex", "Kenmaster", "OSRAM",     "Hannochs", "Uticon",
    "Clipsal", "Schneider", "Vinilex", "Wavin",     "ONDA",      "Sanei",    "TOTO",
    "Dextone", "FOX",       "Bostik",  "SIKA",      "Tiga Roda", "Holcim",   "Mortar Utama",
    "ACE",     "BOSCH",     "Makita",  "RYU",       "Modern"};
const char* const kItems[] = {
    "Obeng Plus",    "Obeng Minus",  "Kunci Pas",  "Kunci Ring",    "Tang Kombinasi",
    "Palu Kambing",  "Gergaji Besi", "Meteran",    "Cat Tembok",    "Cat Kayu",
    "Kuas",          "Roll Cat",     "Pipa PVC",   "Sambungan L",   "Kran Air",
    "Stop Kontak",   "Saklar",       "Kabel NYM",  "Kabel NYA",     "Lampu LED",
    "Fitting Lampu", "Steker",       "Paku Beton", "Sekrup Gipsum", "Baut Mur",
    "Lem Pipa",      "Semen Instan", "Amplas",     "Lakban",        "Gembok"};
// Which group of categories each item belongs to.
const int kItemGroup[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                          3, 3, 3, 3, 4, 4, 3, 5, 5, 5, 6, 7, 9, 6, 8};
// Each hex escape is ended by splitting the literal after it, since a hex escape would otherwise
// swallow the digits that follow it.
const char* const kSpecs[] = {"PH1",
                              "PH2",
                              "3/4\"",
                              "1/2\"",
                              "\xC3\x98"
                              "12",
                              "\xC3\x98"
                              "20",
                              "2\xC3\x97"
                              "1,5 mm\xC2\xB2",
                              "3\xC3\x97"
                              "2,5 mm\xC2\xB2",
                              "5 W",
                              "9 W",
                              "Putih",
                              "Abu-abu"};
const char* const kSizes[] = {"10 cm", "15 cm", "20 cm", "1 m",   "4 m", "50 m",   "100 m",  "1 kg",
                              "5 kg",  "25 kg", "1 L",   "2,5 L", "5 L", "isi 50", "isi 100"};
static_assert(std::size(kItems) == std::size(kItemGroup));
constexpr qint64 kBrandCount = qint64(std::size(kBrands));
constexpr qint64 kItemCount = qint64(std::size(kItems));
constexpr qint64 kSpecCount = qint64(std::size(kSpecs));
constexpr qint64 kSizeCount = qint64(std::size(kSizes));
constexpr qint64 kNameCombinations = kBrandCount * kItemCount * kSpecCount * kSizeCount;
// A prime that does not divide kNameCombinations (2^6 * 3^3 * 5^3), so index -> combination is
// a bijection.
constexpr qint64 kNameStride = 7919;
// The product is 40 brands × 30 items × 12 specs × 15 sizes; changing any list changes it, and
// this assert then rechecks that the stride shares no factor with it.
static_assert(kNameCombinations == 216000 && kNameCombinations % kNameStride != 0);

const char* const kCountryPrefixes[] = {"890", "899", "690", "693", "880",
                                        "400", "501", "300", "750", "471"};

const char* const kGivenNames[] = {
    "Liem",  "Tan",   "Ni Luh",   "I Gede", "Muhammad", "Siti Nur",  "Yohanes", "Maria",
    "Kadek", "Lukas", "Theresia", "Hj.",    "Ir.",      "Fransiska", "Abdul",   "Wayan"};
const char* const kMiddleNames[] = {"Siau",   "Putu", "Ayu", "Kartika", "Agung",  "Hwa",
                                    "Rahmat", "Dwi",  "Eka", "Tri",     "Kurnia", "Bagus"};
const char* const kFamilyNames[] = {"Hartono",     "Gunadi",    "Tjandra", "Sinaga",    "Lubis",
                                    "Pangaribuan", "Wirawan",   "O'Neil",  "Matondang", "Setiadi",
                                    "Kusuma",      "Hendrawan", "Tanoto",  "Bakti"};
const char* const kTradeWords[] = {"Bangunan", "Material", "Teknik", "Listrik", "Besi", "Kayu"};
const char* const kSupplierForms[] = {"PT", "CV", "Toko", "UD", "PT"};
const char* const kSupplierTails[] = {"Tbk",     "Indonesia", "Nusantara",
                                      "Perkasa", "Mandiri",   "Sejati"};

// For non-negative values, roundUp(5735, 100) is 5800, and an exact multiple stays as it is.
qint64 roundUp(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

} // namespace

// Pads with zeros but never cuts: digits(7, 3) is "007", while digits(1234, 3) stays "1234".
std::string digits(qint64 value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, value);
    return text;
}

// EAN-13, EAN-8 and UPC-A share one rule: from the right, weights 3 and 1 alternate.
char checkDigit(const std::string& body) {
    // Body "0000001" sums to 1 × 3 = 3, so the check digit is 7; the outer % 10 makes a sum
    // already ending in 0 give 0 rather than 10.
    int sum = 0;
    int weight = 3;
    for (auto it = body.rbegin(); it != body.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return char('0' + (10 - sum % 10) % 10);
}

// Index 0 is the bare first group, index 10 the first group with the second kind, and index 60
// wraps back to the bare first group with " 2" added.
std::string categoryName(qint64 index) {
    const qint64 groups = qint64(std::size(kGroups));
    const qint64 kinds = qint64(std::size(kGroupKinds));
    std::string name = kGroups[index % groups];
    name += kGroupKinds[(index / groups) % kinds];
    if (const qint64 series = index / (groups * kinds); series > 0)
        name += " " + std::to_string(series + 1);
    return name;
}

CatalogueOffsets offsets(ShopRandom& random) {
    CatalogueOffsets o;
    o.name = random.between(0, kNameCombinations - 1);
    o.barcode = random.between(0, 99999999);
    return o;
}

ProductRow product(qint64 index, qint64 categories, const CatalogueOffsets& offsets,
                   ShopRandom& random) {
    ProductRow row;
    // With a name offset of 0, index 1 maps to 7919, that is item 29, brand 23, spec 6 and size 0;
    // from index 216,000 on the combinations repeat, hence " Tipe 2" and up.
    const qint64 combination =
        ((index % kNameCombinations) * kNameStride + offsets.name) % kNameCombinations;
    const qint64 item = combination % kItemCount;
    row.brand = kBrands[(combination / kItemCount) % kBrandCount];
    row.name = row.brand + " " + kItems[item] + " " +
               kSpecs[(combination / (kItemCount * kBrandCount)) % kSpecCount] + " " +
               kSizes[combination / (kItemCount * kBrandCount * kSpecCount)];
    if (const qint64 series = index / kNameCombinations; series > 0)
        row.name += " Tipe " + std::to_string(series + 1);

    // The item decides the group; within the group the first kinds hold most products, so a few
    // categories are large and many are small.
    const qint64 groups = qint64(std::size(kGroups));
    // u from 0 to 55 gives kind 0, 56–69 kind 1, 70–79 kind 2, 80–87 kind 3, 88–94 kind 4 and
    // 95–99 kind 5.
    const qint64 u = random.between(0, 99);
    const qint64 kind = u * u * u / 170000; // 0..5, mostly 0 and 1
    qint64 category = kItemGroup[item] + groups * kind;
    // With fewer than 60 categories the id wraps around them, which needs categories of at least
    // 1; the stored id is 1-based.
    if (categories < groups * qint64(std::size(kGroupKinds)))
        category %= categories;
    row.idKategori = category + 1;
    // Codes sort by category, not in the order the products were added.
    row.kode = "TB" + digits(row.idKategori, 3) + "-" + digits(index + 1, 6);

    // Of kind100's 100 values, 55 give a 13-digit code with a country prefix, 20 an 8-digit one,
    // 10 a 12-digit one led by 0, 10 a shop label, and 5 leave barcode as ProductRow sets it.
    const qint64 kind100 = random.between(0, 99);
    const qint64 spread = (index * 1000003 + offsets.barcode) % 100000000;
    if (kind100 < 55) {
        const std::string body = std::string(kCountryPrefixes[index % 10]) + digits(spread, 9);
        row.barcode = body + checkDigit(body);
    } else if (kind100 < 75) {
        const std::string body = digits(spread % 10000000, 7);
        row.barcode = body + checkDigit(body);
    } else if (kind100 < 85) {
        const std::string body = "0" + digits(spread, 10);
        row.barcode = body + checkDigit(body);
    } else if (kind100 < 95) {
        // Weighed and cut goods carry the shop's own labels.
        row.barcode = "INT-" + digits(index + 1, 6);
    }

    // From a thousand Rupiah to a few million, spread evenly over the magnitudes.
    const qint64 magnitude = random.between(0, 999);
    // The loop multiplies by 1.79 once per started hundred of magnitude, 0 to 10 times: magnitude
    // 250 gives 1000, 1790, 3204, then 5735.
    qint64 price = 1000;
    for (qint64 step = 0; step < magnitude; step += 100)
        price = price * 179 / 100;
    price = price * random.between(100, 179) / 100;
    row.hargaBeli = roundUp(price, 100);
    row.hargaJual = roundUp(row.hargaBeli * random.between(115, 160) / 100, 1000);
    if (random.percent(8))
        row.diskon = row.hargaJual * random.between(3, 20) / 100 / 500 * 500;

    // 53 and 100 share no factor, so every 100 consecutive indexes hold exactly 2 negative stocks
    // and 3 zero stocks, whatever the random draws.
    const qint64 slot = (index * 53 + 7) % 100;
    if (slot < 2)
        row.stok = random.between(-30, -1);
    else if (slot < 5)
        row.stok = 0;
    else
        row.stok = random.percent(20) ? random.between(100, 2000) : random.between(1, 60);
    return row;
}

std::string memberName(ShopRandom& random) {
    if (random.percent(15))
        return std::string("Toko ") + random.pick(kTradeWords) + " " + random.pick(kFamilyNames);
    std::string name = random.pick(kGivenNames);
    if (random.percent(60))
        name += std::string(" ") + random.pick(kMiddleNames);
    return name + " " + random.pick(kFamilyNames);
}

std::string supplierName(ShopRandom& random) {
    return std::string(random.pick(kSupplierForms)) + " " + random.pick(kBrands) + " " +
           random.pick(kTradeWords) + " " + random.pick(kSupplierTails);
}

// The percent(80) branch picks only multiples of 10 up to productCount, for example 10 to 1230 for
// 1234 products; otherwise any id from 1 can be chosen.
qint64 pickProduct(ShopRandom& random, qint64 productCount) {
    if (productCount >= 10 && random.percent(80)) {
        // Every tenth id, from 10 on.
        return 10 * random.between(1, productCount / 10);
    }
    return random.between(1, productCount);
}

qint64 lineCount(ShopRandom& random) {
    if (random.percent(5))
        return random.between(10, 25);
    return random.between(1, 3);
}

// Of kind's 100 values, 60 give 1 unit, 30 give 2 to 6 units and 10 give a multiple of ten from 10
// to 200.
qint64 quantity(ShopRandom& random) {
    const qint64 kind = random.between(0, 99);
    if (kind < 60)
        return 1;
    if (kind < 90)
        return random.between(2, 6);
    return 10 * random.between(1, 20);
}

} // namespace bangunan
