#pragma once

#include "core/models/setting.h"
#include "core/registry/service.h"

#include <QObject>

class ServiceRegistry;

// Holds the store settings in memory and reads and writes the single row of `setting`.
class SettingController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit SettingController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    const Setting& setting() const { return m_setting; }
    bool isLoading() const { return m_isLoading; }

    // Reads the first row of `setting` into setting(). A failure is logged and keeps the
    // current value.
    void load();
    // Writes the row (insert on an empty table, else update of the first row) and makes the
    // record current. Returns false, with an error toast, when the write failed.
    bool save(const Setting& setting);

signals:
    void settingChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    ServiceRegistry& m_registry;
    Setting m_setting;
    bool m_isLoading = false;
};
