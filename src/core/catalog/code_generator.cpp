/*
 * Builds the text of product, member and barcode codes from numbers and dates given by the caller.
 */
#include "core/catalog/code_generator.h"

QString CodeGenerator::produkCode(qint64 number) {
    return QStringLiteral("P%1").arg(number, 6, 10, QLatin1Char('0'));
}

QString CodeGenerator::memberCode(const QDate& day, qint64 number) {
    return memberCodePrefix(day) + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString CodeGenerator::memberCodeFor(const QVariant& createdAt, qint64 idMember,
                                     const QDate& today) {
    const QString stamp = createdAt.isNull() ? QString() : createdAt.toString();
    // A created_at of "2024-03-05 10:00:00" with id 7 gives "MBR-20240305-0007". A created_at
    // shorter than ten characters uses today's date instead.
    const QString datePart = stamp.size() >= 10 ? stamp.left(10).remove(QLatin1Char('-'))
                                                : today.toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("MBR-%1-%2").arg(datePart).arg(idMember, 4, 10, QLatin1Char('0'));
}

QString CodeGenerator::memberCodePrefix(const QDate& day) {
    return QStringLiteral("MBR-") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
}

QString CodeGenerator::generatedBarcode(qint64 msecsSinceEpoch) {
    // For 1709612345678, mid(3) leaves "9612345678", and the result is "8999612345678".
    return QStringLiteral("899") + QString::number(msecsSinceEpoch).mid(3);
}
