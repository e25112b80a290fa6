#pragma once

#include "core/registry/service.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <vector>

// One instance per type. Objects are found by the type they were put under, which may be an
// interface (put<Notifier>(std::make_unique<AppSnackbar>())). Types deriving from Service get
// their onInit hook when put and their onClose hook when removed. Removal and clear() release
// objects in the reverse order of registration.
class ServiceRegistry final {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { clear(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    template <class T> T& put(std::unique_ptr<T> object) {
        if (!object)
            throw std::invalid_argument("ServiceRegistry::put: null object");
        if (isRegistered<T>())
            remove<T>();
        T& ref = *object;
        Entry entry;
        entry.type = std::type_index(typeid(T));
        entry.object =
            std::shared_ptr<void>(object.release(), [](void* p) { delete static_cast<T*>(p); });
        if constexpr (std::is_base_of_v<Service, T>)
            entry.service = &ref;
        m_entries.push_back(std::move(entry));
        if constexpr (std::is_base_of_v<Service, T>)
            static_cast<Service&>(ref).onInit();
        return ref;
    }

    template <class T> T* find() const {
        for (const auto& entry : m_entries) {
            if (entry.type == std::type_index(typeid(T)))
                return static_cast<T*>(entry.object.get());
        }
        return nullptr;
    }

    // Like find(), for services the caller cannot work without.
    template <class T> T& get() const {
        T* object = find<T>();
        if (!object)
            throw std::logic_error(std::string("service not registered: ") + typeid(T).name());
        return *object;
    }

    template <class T> bool isRegistered() const { return find<T>() != nullptr; }

    template <class T> bool remove() { return removeType(std::type_index(typeid(T))); }

    // Releases everything, newest first.
    void clear() {
        while (!m_entries.empty())
            removeType(m_entries.back().type);
    }

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::shared_ptr<void> object;
        Service* service = nullptr;
    };

    bool removeType(std::type_index type) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->type != type)
                continue;
            Entry entry = std::move(*it);
            m_entries.erase(it);
            // The close hook runs while the object is out of the registry but still alive,
            // so a hook that looks itself up finds nothing and cannot re-enter.
            if (entry.service)
                entry.service->onClose();
            return true;
        }
        return false;
    }

    std::vector<Entry> m_entries;
};
