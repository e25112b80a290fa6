#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>

// The text forms of the codes the program makes up for new records. The numbering itself (which
// number comes next) is read from the database by the controllers.
class CodeGenerator final {
public:
    // "P" and the number, at least six digits: 42 -> "P000042", 1234567 -> "P1234567".
    static QString produkCode(qint64 number);

    // "MBR-", the day as YYYYMMDD, "-" and the number, at least four digits:
    // 2024-03-05 and 7 -> "MBR-20240305-0007".
    static QString memberCode(const QDate& day, qint64 number);
    // The code of a member stored without one: "MBR-", the first ten characters of its
    // created_at without "-" (today as YYYYMMDD when created_at is null or shorter), "-" and
    // its id with at least four digits.
    static QString memberCodeFor(const QVariant& createdAt, qint64 idMember, const QDate& today);
    // "MBR-YYYYMMDD-": what every member code of that day starts with.
    static QString memberCodePrefix(const QDate& day);

    // A barcode for a product that has none: "899" and the millisecond count without its first
    // three digits. Thirteen characters while the count has thirteen digits.
    static QString generatedBarcode(qint64 msecsSinceEpoch);

    // The first number from `first` on whose code (made by `format`) is not in `taken`.
    template <class Format>
    static qint64 firstFreeNumber(qint64 first, const QSet<QString>& taken, Format format) {
        qint64 number = first;
        while (taken.contains(format(number)))
            ++number;
        return number;
    }
};
