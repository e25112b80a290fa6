/*
 * Runs the registered listener's after-transaction trigger if the registry holds one; a
 * std::exception it throws is only written to the debug log under the caller's tag.
 */
#include "core/kasir/transaction_listener.h"

#include "core/exceptions/app_exceptions.h"
#include "core/registry/service_registry.h"

#include <QDebug>

void TransactionListener::notify(ServiceRegistry& registry, const char* tag) {
    auto* listener = registry.find<TransactionListener>();
    if (!listener)
        return;
    try {
        listener->triggerAfterTransaction();
    } catch (const std::exception& error) {
        qDebug().noquote() << tag << "triggerAfterTransaction gagal:" << errorText(error);
    }
}
