#pragma once

#include <QString>

namespace tarvo::cloud::session_tokens {

// A new bearer token: 256 random bits as 64 lowercase hex digits. It is handed to the client
// once and never stored.
QString generate();

// What the sessions table keeps instead of the token: its SHA-256, hex-encoded.
QString storageHash(const QString& token);

// Whether the text has the shape of a token we hand out (64 lowercase hex digits).
bool isWellFormed(const QString& token);

} // namespace tarvo::cloud::session_tokens
