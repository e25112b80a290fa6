#pragma once

#include <QString>

// Amount as the text of a money input field: "" for 0, otherwise grouped digits ("1.500",
// "-1.500") without the currency sign.
QString toRupiahText(qint64 amount);

// Amount typed into a money field: every non-digit is dropped ("Rp 25.000" -> 25000,
// "-5.000" -> 5000); nothing left, or more than a 64-bit amount, gives 0.
qint64 parseRupiah(const QString& text);

// What a text field shows and where its selection is.
struct TextEditingValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    bool operator==(const TextEditingValue&) const = default;
};

// Keeps a money field grouped while the user types: only digits survive, leading zeros go,
// thousands are grouped with "." and the caret goes to the end.
class RupiahInputFormatter final {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const;
};
