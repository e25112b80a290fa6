#pragma once

#include "registry/service_registry.h"

#include <memory>

// A page's hold on a controller of the registry: the one already registered, or a new one that
// the page registers and, being its owner, removes again when the page goes away. A controller
// that someone else registered stays.
template <class T> class ControllerLease final {
public:
    explicit ControllerLease(ServiceRegistry& registry) : m_registry(registry) {
        m_controller = registry.find<T>();
        if (!m_controller) {
            m_controller = &registry.put(std::make_unique<T>(registry));
            m_owned = true;
        }
    }
    ~ControllerLease() {
        // Only the very instance this lease registered is removed.
        if (m_owned && m_registry.find<T>() == m_controller)
            m_registry.remove<T>();
    }
    ControllerLease(const ControllerLease&) = delete;
    ControllerLease& operator=(const ControllerLease&) = delete;

    T& get() const { return *m_controller; }
    T* operator->() const { return m_controller; }
    bool owned() const { return m_owned; }

private:
    ServiceRegistry& m_registry;
    T* m_controller = nullptr;
    bool m_owned = false;
};
