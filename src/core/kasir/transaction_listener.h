#pragma once

// Told after every completed sale, once the sale is committed (the automatic sync's
// after-transaction trigger). Registered in the ServiceRegistry under this type by whoever
// wants to hear of sales; the till calls it when it is registered and never waits for it.
class TransactionListener {
public:
    virtual ~TransactionListener() = default;
    virtual void triggerAfterTransaction() = 0;
};
