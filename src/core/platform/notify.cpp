/*
 * Each function looks up the Notifier in the registry at call time and forwards the message, so a
 * notifier registered later is used from then on.
 */
#include "core/platform/notify.h"

#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"

#include <QDebug>

namespace notify {

void sukses(const ServiceRegistry& registry, const QString& message) {
    if (auto* notifier = registry.find<Notifier>())
        notifier->sukses(message);
}

void peringatan(const ServiceRegistry& registry, const QString& message) {
    if (auto* notifier = registry.find<Notifier>())
        notifier->peringatan(message);
}

void info(const ServiceRegistry& registry, const QString& message) {
    if (auto* notifier = registry.find<Notifier>())
        notifier->info(message);
}

void error(const ServiceRegistry& registry, const char* tag, const QString& message) {
    // Logged even when no notifier is registered; noquote prints the tag and message without quote
    // marks.
    qDebug().noquote() << tag << message;
    if (auto* notifier = registry.find<Notifier>())
        notifier->error(message);
}

} // namespace notify
