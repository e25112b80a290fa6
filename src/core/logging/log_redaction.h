#pragma once

#include <QString>

// Takes secrets out of a line before it is written to a log: bearer tokens, and the values of
// fields whose names speak of a password, token or secret, in the forms the program's debug
// lines show them (JSON, "name=value", "name: value", a QVariantMap's debug form).
// A shop sends its log when it asks for help; the log must never hand anyone its login.
namespace LogRedaction {

// What a secret is replaced with.
inline QString mask() {
    return QStringLiteral("***");
}

QString redact(const QString& line);

} // namespace LogRedaction
