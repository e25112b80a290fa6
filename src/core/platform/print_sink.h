#pragma once

#include <QByteArray>
#include <QString>

// Receives a finished PDF document for printing. The program hands it to the system print
// dialog; tests capture the bytes. Returns false when the user cancelled or printing failed.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual bool print(const QByteArray& pdf, const QString& jobName) = 0;
};
