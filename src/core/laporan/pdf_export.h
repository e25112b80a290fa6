#pragma once

#include "core/platform/download_folder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

class Notifier;

// Saves an exported report in the user's download folder (downloadFolder), replacing a file of
// the same name, and says so: the green "PDF Tersimpan" with the path for 5 seconds, or the red
// "Gagal Simpan PDF" with the reason. The file is neither opened nor printed. Returns the saved
// file's path, empty when saving failed.
QString savePdfToFile(Notifier& notifier, const QByteArray& bytes, const QString& fileName,
                      const QProcessEnvironment& environment);
QString savePdfToFile(Notifier& notifier, const QByteArray& bytes, const QString& fileName,
                      const UserFolders& folders);

namespace pdf_export {
constexpr int kSavedToastMs = 5000;
} // namespace pdf_export
