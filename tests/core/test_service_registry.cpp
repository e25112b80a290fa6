/*
 * Tests ServiceRegistry's lifecycle. put takes ownership of a service under a type and calls
 * onInit, while remove and replacement call onClose. find gives nullptr for a missing type, get
 * throws std::logic_error, and destroying the registry closes services newest first. Alpha and
 * Beta append their hook calls to the shared events list, which init clears before each test.
 * Greeter and Indonesian show that lookup uses the type given to put, not the object's concrete
 * type.
 */
#include "core/registry/service_registry.h"

#include <QStringList>
#include <QTest>

namespace {

// Shared by every test; the init slot clears it, so each comparison sees only the events of the
// current test.
QStringList events;

class Alpha final : public Service {
public:
    void onInit() override { events << QStringLiteral("init alpha"); }
    void onClose() override { events << QStringLiteral("close alpha"); }
};

class Beta final : public Service {
public:
    void onInit() override { events << QStringLiteral("init beta"); }
    void onClose() override { events << QStringLiteral("close beta"); }
};

class Greeter {
public:
    virtual ~Greeter() = default;
    virtual QString hello() const = 0;
};

class Indonesian final : public Greeter {
public:
    QString hello() const override { return QStringLiteral("Halo"); }
};

} // namespace

class TestServiceRegistry final : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function.
    void init() { events.clear(); }

    void putRunsInitAndFindReturnsTheSameInstance() {
        ServiceRegistry registry;
        Alpha& alpha = registry.put(std::make_unique<Alpha>());
        QCOMPARE(events, QStringList{QStringLiteral("init alpha")});
        QVERIFY(registry.isRegistered<Alpha>());
        QCOMPARE(registry.find<Alpha>(), &alpha);
        QVERIFY(!registry.isRegistered<Beta>());
        QCOMPARE(registry.find<Beta>(), nullptr);
    }

    void removeRunsCloseAndForgetsTheType() {
        ServiceRegistry registry;
        registry.put(std::make_unique<Alpha>());
        // remove returns true only when the type was registered; the second call at the end
        // returns false.
        QVERIFY(registry.remove<Alpha>());
        QCOMPARE(events,
                 (QStringList{QStringLiteral("init alpha"), QStringLiteral("close alpha")}));
        QVERIFY(!registry.isRegistered<Alpha>());
        QVERIFY(!registry.remove<Alpha>());
    }

    void putOfARegisteredTypeReplacesIt() {
        ServiceRegistry registry;
        registry.put(std::make_unique<Alpha>());
        registry.put(std::make_unique<Alpha>());
        // Replacing a registered type closes the old instance before the new one's onInit runs.
        QCOMPARE(events, (QStringList{QStringLiteral("init alpha"), QStringLiteral("close alpha"),
                                      QStringLiteral("init alpha")}));
    }

    void interfacesAreFoundByTheTypeTheyWerePutUnder() {
        ServiceRegistry registry;
        registry.put<Greeter>(std::make_unique<Indonesian>());
        QCOMPARE(registry.get<Greeter>().hello(), QStringLiteral("Halo"));
        // The object was put under Greeter only, so its concrete type is not a key of its own.
        QVERIFY(!registry.isRegistered<Indonesian>());
    }

    void getOfAMissingTypeThrows() {
        ServiceRegistry registry;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.get<Alpha>());
    }

    // The inner block ends the registry's lifetime, so the close events are recorded before the
    // comparison. Beta, put last, closes first.
    void destructionClosesNewestFirst() {
        {
            ServiceRegistry registry;
            registry.put(std::make_unique<Alpha>());
            registry.put(std::make_unique<Beta>());
        }
        QCOMPARE(events,
                 (QStringList{QStringLiteral("init alpha"), QStringLiteral("init beta"),
                              QStringLiteral("close beta"), QStringLiteral("close alpha")}));
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "test_service_registry.moc"
