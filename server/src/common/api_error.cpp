/*
 * Builds each refusal the service sends as an ApiError of HTTP status, code and message, in that
 * field order. Only the account and store refusals, all with status 403, carry a code. Every other
 * one leaves the code empty, so a client tells those apart only by status and text.
 */
#include "common/api_error.h"

namespace tarvo::cloud {

ApiError ApiError::invalidCredentials() {
    return {401, {}, QStringLiteral("Email atau password salah")};
}

ApiError ApiError::accountInactive() {
    return {403, QStringLiteral("ACCOUNT_INACTIVE"),
            QStringLiteral("Akun Anda tidak aktif. Hubungi administrator.")};
}

ApiError ApiError::accountBlocked() {
    return {403, QStringLiteral("ACCOUNT_BLOCKED"),
            QStringLiteral("Akun Anda diblokir. Hubungi administrator.")};
}

ApiError ApiError::noStore() {
    return {403, QStringLiteral("NO_STORE"), QStringLiteral("Akun belum terhubung dengan toko.")};
}

ApiError ApiError::storeNotFound() {
    return {403, QStringLiteral("STORE_NOT_FOUND"), QStringLiteral("Toko tidak ditemukan.")};
}

// This shares status 401 and an empty code with invalidCredentials, so only the message tells the
// two apart.
ApiError ApiError::sessionExpired() {
    return {401, {}, QStringLiteral("Sesi berakhir, silakan login kembali")};
}

ApiError ApiError::tooManyLoginAttempts() {
    return {429, {}, QStringLiteral("Terlalu banyak percobaan login. Coba lagi dalam 15 menit.")};
}

ApiError ApiError::invalidJson() {
    return {400, {}, QStringLiteral("Format JSON tidak valid")};
}

ApiError ApiError::payloadTooLarge() {
    return {413, {}, QStringLiteral("Permintaan terlalu besar")};
}

ApiError ApiError::notFound() {
    return {404, {}, QStringLiteral("Tidak ditemukan")};
}

ApiError ApiError::invalidEmail() {
    return {400, {}, QStringLiteral("Format email tidak valid")};
}

ApiError ApiError::badRequest() {
    return {400, {}, QStringLiteral("Permintaan tidak valid")};
}

ApiError ApiError::requestTimeout() {
    return {408, {}, QStringLiteral("Permintaan terlalu lama")};
}

ApiError ApiError::lengthRequired() {
    return {411, {}, QStringLiteral("Permintaan harus menyebut Content-Length")};
}

ApiError ApiError::headersTooLarge() {
    return {431, {}, QStringLiteral("Header permintaan terlalu besar")};
}

ApiError ApiError::unsupportedMediaType() {
    return {415, {}, QStringLiteral("Isi permintaan harus application/json")};
}

// dispatch sends this when a loopback-only listener gets a Host header that does not name this
// machine.
ApiError ApiError::unknownHost() {
    return {421, {}, QStringLiteral("Host tidak dikenal")};
}

// dispatch and failureResponse send this while the database cannot be reached or its connection
// was lost, so the caller is told to try again later.
ApiError ApiError::serviceBusy() {
    return {503, {}, QStringLiteral("Server sedang sibuk, coba lagi nanti")};
}

ApiError ApiError::internalError() {
    return {500, {}, QStringLiteral("Terjadi kesalahan pada server")};
}

} // namespace tarvo::cloud
