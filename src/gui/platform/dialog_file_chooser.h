#pragma once

#include "core/platform/file_chooser.h"

class QWidget;

// FileChooser on the platform's own file dialogs, over the active window.
class DialogFileChooser final : public FileChooser {
public:
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggestedPath,
                     const QString& filter) override;
};
