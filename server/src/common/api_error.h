#pragma once

#include <QString>

namespace tarvo::cloud {

// A refusal the service sends back: the HTTP status, an optional machine-readable code (the
// program turns the account codes into typed exceptions) and the Indonesian text the program
// shows to the user as it is.
struct ApiError {
    int httpStatus = 500;
    QString code;
    QString message;

    static ApiError invalidCredentials();
    static ApiError accountInactive();
    static ApiError accountBlocked();
    static ApiError noStore();
    static ApiError storeNotFound();
    static ApiError sessionExpired();
    static ApiError tooManyLoginAttempts();
    static ApiError invalidJson();
    static ApiError payloadTooLarge();
    static ApiError notFound();
    static ApiError invalidEmail();
    static ApiError badRequest();
    static ApiError requestTimeout();
    static ApiError lengthRequired();
    static ApiError headersTooLarge();
    static ApiError unsupportedMediaType();
    static ApiError unknownHost();
    static ApiError serviceBusy();
    static ApiError internalError();
};

} // namespace tarvo::cloud
