#pragma once

#include <QString>

class ServiceRegistry;

// Toasts raised by controllers and screens through the registry's Notifier; nothing is shown when
// none is registered (tests, start-up). Errors are also written to the debug console under the
// caller's tag, e.g. "[Produk]".
namespace notify {

void sukses(const ServiceRegistry& registry, const QString& message);
void peringatan(const ServiceRegistry& registry, const QString& message);
void info(const ServiceRegistry& registry, const QString& message);
void error(const ServiceRegistry& registry, const char* tag, const QString& message);

} // namespace notify
