#pragma once

#include <QString>

namespace tarvo::cloud {

// Whether `email` (already trimmed) has the shape of an e-mail address: at most 254
// characters, one "@" between a local part of 1 to 64 characters and a domain, no spaces or
// control characters. A password typed into the e-mail field by mistake fails this and is
// refused before it is hashed or stored anywhere.
bool isPlausibleEmail(const QString& email);

} // namespace tarvo::cloud
