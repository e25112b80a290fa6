#include "core/utils/format_helper.h"

#include <QDateTime>

QString groupThousands(quint64 magnitude) {
    const QString digits = QString::number(magnitude);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    const int lead = int(digits.size() % 3);
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(digits.at(i));
    }
    return grouped;
}

namespace {
quint64 magnitudeOf(qint64 amount) {
    // Negating the smallest qint64 overflows; go through the unsigned type instead.
    return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
}
} // namespace

QString formatRupiah(qint64 amount) {
    const QString text = QStringLiteral("Rp ") + groupThousands(magnitudeOf(amount));
    return amount < 0 ? QLatin1Char('-') + text : text;
}

// Declared in rupiah_input_formatter.h; shares the grouping above.
QString toRupiahText(qint64 amount) {
    if (amount == 0)
        return QString();
    const QString text = groupThousands(magnitudeOf(amount));
    return amount < 0 ? QLatin1Char('-') + text : text;
}

QDate storedDate(const QString& stored) {
    QString text = stored.trimmed();
    // A blank between date and time is as common as the "T" in stored forms.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    // The date is all that is wanted; a time of day, if any, must still be well formed.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text.left(19), Qt::ISODate);
    return when.isValid() ? when.date() : QDate::fromString(text, Qt::ISODate);
}

QString formatTanggal(const QString& stored) {
    const QDate day = storedDate(stored);
    if (!day.isValid())
        return {};
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}
