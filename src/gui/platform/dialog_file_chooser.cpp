/*
 * Shows the platform's file dialogs over the active window; an empty string means the user
 * cancelled.
 */
#include "gui/platform/dialog_file_chooser.h"

#include <QApplication>
#include <QFileDialog>

QString DialogFileChooser::openFile(const QString& title, const QString& filter) {
    // An empty directory lets the dialog start in its default folder.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString DialogFileChooser::saveFile(const QString& title, const QString& suggestedPath,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
}
