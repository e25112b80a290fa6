// Money typed into a field: any text, any selection. parseRupiah keeps the digits; the
// formatter shows them grouped, and what it shows reads back as the same amount.
#include "core/utils/rupiah_input_formatter.h"
#include "fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString typed = fuzz::text(data, size);
    const qint64 amount = parseRupiah(typed);
    fuzz::expect(amount >= 0, "negative amount from parseRupiah:", typed);

    const RupiahInputFormatter formatter;
    const int caret = int(size % 7) - 3;
    const TextEditingValue shown =
        formatter.formatEditUpdate({QStringLiteral("1.000"), 5, 5}, {typed, caret, caret});
    if (shown.text.isEmpty()) {
        fuzz::expect(amount == 0, "digits vanished from the field:", typed);
        return 0;
    }
    static const QRegularExpression grouped(QStringLiteral("^(0|[1-9][0-9]{0,2}(\\.[0-9]{3})*)$"));
    fuzz::expect(grouped.match(shown.text).hasMatch(), "field not grouped:", shown.text);
    fuzz::expect(shown.selectionBase == shown.text.size() &&
                     shown.selectionExtent == shown.text.size(),
                 "caret not at the end:", shown.text);
    fuzz::expect(parseRupiah(shown.text) == amount, "field shows another amount:", shown.text);
    fuzz::expect(toRupiahText(amount) == (amount == 0 ? QString() : shown.text),
                 "toRupiahText differs from the field:", shown.text);
    // Typing into what is shown changes nothing.
    fuzz::expect(formatter.formatEditUpdate(shown, shown) == shown,
                 "formatting not stable:", shown.text);
    return 0;
}
