#pragma once

#include <QString>

// Lets the user pick a file. An empty result means the user cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& suggestedPath,
                             const QString& filter) = 0;
};
