/*
 * Declares a test fixture holding a temporary folder, a registry that owns every service, and
 * plain pointers into that registry for typed access. The accessors dereference those pointers,
 * which stay valid until the destructor clears the registry.
 */
#pragma once

#include "core/database/db_helper.h"
#include "core/registry/service_registry.h"
#include "memory_platform.h"
#include "memory_preferences.h"
#include "memory_secure_store.h"
#include "pinned_clock.h"
#include "recording_notifier.h"

#include <QTemporaryDir>

#include <memory>

// A registry with in-memory platform services and a fresh database file in a temporary folder:
// what most controller tests start from.
class TestEnv final {
public:
    TestEnv();
    ~TestEnv();

    ServiceRegistry& registry() { return *m_registry; }
    RecordingNotifier& notifier() { return *m_notifier; }
    PinnedClock& clock() { return *m_clock; }
    MemoryPreferences& preferences() { return *m_preferences; }
    MemorySecureStore& secureStore() { return *m_secureStore; }
    CapturingPrintSink& printSink() { return *m_printSink; }
    DatabaseHelper& databaseHelper() { return *m_db; }
    QSqlDatabase db() { return m_db->database(); }
    QString dir() const { return m_dir.path(); }

private:
    // Declared before m_registry so it exists when the constructor builds the database path, and
    // is destroyed after the registry.
    QTemporaryDir m_dir;
    std::unique_ptr<ServiceRegistry> m_registry;
    // Non-owning; the registry holds these objects.
    RecordingNotifier* m_notifier = nullptr;
    PinnedClock* m_clock = nullptr;
    MemoryPreferences* m_preferences = nullptr;
    MemorySecureStore* m_secureStore = nullptr;
    CapturingPrintSink* m_printSink = nullptr;
    DatabaseHelper* m_db = nullptr;
};
