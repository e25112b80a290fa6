#pragma once

#include <QObject>

// Watches whether the machine has a network connection.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Connectivity() override = default;
    virtual bool isOnline() const = 0;

signals:
    void onlineChanged(bool online);
};
