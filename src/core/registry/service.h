#pragma once

// Base of every long-lived service and controller kept in the ServiceRegistry.
// onInit runs when the object is put into the registry, onClose when it is removed.
class Service {
public:
    virtual ~Service() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};
