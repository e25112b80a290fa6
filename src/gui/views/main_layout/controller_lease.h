#pragma once

#include "core/registry/service_registry.h"
#include "gui/views/main_layout/main_layout.h"

#include <QWidget>

#include <functional>
#include <memory>

// Finds the registered controller of type T, or registers a new one. Inside the main layout
// the new controller belongs to the layout: it survives page changes (a page being built may
// borrow it while the page it replaces is still being torn down) and is released at logout.
// Outside a layout (a page shown on its own) the caller owns it; `owned` says so.
// `make` makes the new one (the plain constructor unless given).
template <class T>
T& acquireController(ServiceRegistry& registry, QWidget* parent, bool* owned,
                     const std::function<std::unique_ptr<T>()>& make = {}) {
    *owned = false;
    if (T* existing = registry.find<T>())
        return *existing;
    ServiceRegistry* reg = &registry;
    const std::function<std::unique_ptr<T>()> made =
        make ? make : [reg] { return std::make_unique<T>(*reg); };
    if (MainLayout* layout = MainLayout::of(parent))
        return layout->useController<T>(made);
    *owned = true;
    return registry.put(made());
}

// A page's hold on a controller of the registry (see acquireController). A controller the page
// registered itself, outside a layout, is removed again when the page goes away; one that
// someone else registered stays.
template <class T> class ControllerLease final {
public:
    ControllerLease(ServiceRegistry& registry, QWidget* parent) : m_registry(registry) {
        m_controller = &acquireController<T>(registry, parent, &m_owned);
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
