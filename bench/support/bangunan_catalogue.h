#pragma once

#include <QtGlobal>

#include <optional>
#include <string>

class ShopRandom;

// The hardware and electrical shop (ShopStyle::Bangunan): its category, product, member and
// supplier rows and its buying habits. Every draw comes from the ShopRandom it is given, so the
// same seed gives the same shop.
namespace bangunan {

// A full-size shop of this kind has this many categories.
constexpr int kCategories = 60;

struct ProductRow {
    std::string kode;
    std::optional<std::string> barcode;
    std::string name;
    std::string brand;
    qint64 idKategori = 1;
    qint64 hargaBeli = 0;
    qint64 hargaJual = 0;
    qint64 diskon = 0;
    qint64 stok = 0;
};

// Offsets drawn once per catalogue, so that two seeds give different names and barcodes.
struct CatalogueOffsets {
    qint64 name = 0;
    qint64 barcode = 0;
};

// `value` in decimal, left-padded with zeros to `width` digits (the grocery's codes use it too).
std::string digits(qint64 value, int width);
// The check digit of an EAN-13, EAN-8 or UPC-A body (the grocery's barcodes use it too).
char checkDigit(const std::string& body);

std::string categoryName(qint64 index);
CatalogueOffsets offsets(ShopRandom& random);
// Product `index` (from 0) of `count`, in a shop with `categories` categories.
ProductRow product(qint64 index, qint64 categories, const CatalogueOffsets& offsets,
                   ShopRandom& random);
std::string memberName(ShopRandom& random);
std::string supplierName(ShopRandom& random);

// A product id for one sale line: a tenth of the catalogue, spread over the ids, takes four
// lines in five.
qint64 pickProduct(ShopRandom& random, qint64 productCount);
// Lines in one basket: mostly one to three, now and then a contractor's order of up to 25.
qint64 lineCount(ShopRandom& random);
// Units on one line: usually a few, sometimes screws and nails by the hundred.
qint64 quantity(ShopRandom& random);

} // namespace bangunan
