/*
 * Gives a failure's user-facing text: an AppError's own message, or else what() read as UTF-8,
 * with one leading "Exception: " removed.
 */
#include "core/exceptions/app_exceptions.h"

QString errorText(const std::exception& error) {
    QString text;
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        text = app->message();
    else
        text = QString::fromUtf8(error.what());
    const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}
