/*
 * Turns typed money text into an amount and into regrouped field text. Both drop every non-digit
 * first, so a minus sign, "Rp" or the group dots never survive.
 */
#include "core/utils/rupiah_input_formatter.h"

#include "core/utils/format_helper.h"

namespace {

QString digitsOf(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

} // namespace

qint64 parseRupiah(const QString& text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    // toLongLong fails once the digits exceed qint64, for example twenty nines, and that gives 0
    // rather than a wrapped value.
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

TextEditingValue RupiahInputFormatter::formatEditUpdate(const TextEditingValue& /*oldValue*/,
                                                        const TextEditingValue& newValue) const {
    const QString digits = digitsOf(newValue.text);
    if (digits.isEmpty())
        return {QString(), newValue.selectionBase, newValue.selectionExtent};
    bool ok = false;
    qint64 value = digits.toLongLong(&ok);
    if (!ok)
        value = 0;
    // Leading zeros vanish through the number: "0012" becomes 12. A field of only zeros such as
    // "000" shows "0", while no digits at all leaves it empty.
    const QString text = value == 0 ? QStringLiteral("0") : groupThousands(quint64(value));
    // The selection collapses to the end of the new text, so the caret always sits after the last
    // digit.
    return {text, int(text.size()), int(text.size())};
}
