/*
 * Saves exported report bytes to the download folder and reports the outcome through the notifier.
 * The environment overload only resolves the user folders and forwards to the folder overload,
 * which does the work.
 */
#include "core/laporan/pdf_export.h"

#include "core/platform/notifier.h"

#include <exception>

QString savePdfToFile(Notifier& notifier, const QByteArray& bytes, const QString& fileName,
                      const QProcessEnvironment& environment) {
    return savePdfToFile(notifier, bytes, fileName, UserFolders::of(environment));
}

QString savePdfToFile(Notifier& notifier, const QByteArray& bytes, const QString& fileName,
                      const UserFolders& folders) {
    QString path;
    try {
        path = saveFile(downloadFolder(folders), fileName, bytes);
        notifier.showTitled(Notifier::Kind::Sukses, QStringLiteral("PDF Tersimpan"),
                            QStringLiteral("File disimpan di:\n") + path,
                            pdf_export::kSavedToastMs);
    } catch (const std::exception& error) {
        // The failure toast is given 0 rather than kSavedToastMs. The empty return is how callers
        // tell a failed save from a saved one.
        notifier.showTitled(Notifier::Kind::Error, QStringLiteral("Gagal Simpan PDF"),
                            QString::fromUtf8(error.what()), 0);
        return {};
    }
    return path;
}
