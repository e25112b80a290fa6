/*
 * Checks only the rough shape of an e-mail: its lengths, a single "@" and its position, and the
 * characters used.
 */
#include "auth/email_address.h"

namespace tarvo::cloud {

namespace {
constexpr qsizetype maxEmailLength = 254;
constexpr qsizetype maxLocalPartLength = 64;
} // namespace

bool isPlausibleEmail(const QString& email) {
    if (email.size() > maxEmailLength)
        return false;
    const qsizetype at = email.indexOf(u'@');
    // indexOf gives -1 without "@"; at < 1 also refuses an empty local part, and a final "@"
    // leaves no domain.
    if (at < 1 || at > maxLocalPartLength || at == email.size() - 1)
        return false;
    if (email.indexOf(u'@', at + 1) >= 0)
        return false;
    for (const QChar c : email) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace tarvo::cloud
