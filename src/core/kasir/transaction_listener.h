#pragma once

class ServiceRegistry;

// Told after every completed transaction (a sale, a purchase, an expense, a return), once it is
// committed (the automatic sync's after-transaction trigger). Registered in the ServiceRegistry
// under this type by whoever wants to hear of them; the controllers call it when it is
// registered and never wait for it.
class TransactionListener {
public:
    virtual ~TransactionListener() = default;
    virtual void triggerAfterTransaction() = 0;

    // Tells the registered listener, if any. Its failure is only logged under `tag`: the
    // transaction itself is already committed.
    static void notify(ServiceRegistry& registry, const char* tag);
};
