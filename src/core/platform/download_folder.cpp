/*
 * Chooses where user files go and writes them whole or not at all. UserFolders::of captures the
 * platform's paths once, downloadFolder picks the folder from them, and saveFileStreamed writes
 * through a QSaveFile that replaces the target only on commit; saveFile is its one-block form.
 * Failures raise AppError with the path in native notation.
 */
#include "core/platform/download_folder.h"

#include "core/exceptions/app_exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

UserFolders UserFolders::of(const QProcessEnvironment& environment) {
    UserFolders folders;
#ifdef Q_OS_WIN
    // Fixed when compiling; the other members come from the running system.
    folders.windows = true;
#endif
    folders.environment = environment;
    folders.platformDownloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    folders.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folders;
}

QString downloadFolder(const UserFolders& folders) {
    QString downloads;
    if (folders.windows) {
        // An unset USERPROFILE must not turn into a Downloads folder under the working directory.
        const QString profile = folders.environment.value(QStringLiteral("USERPROFILE"));
        if (!profile.isEmpty())
            downloads = QDir(profile).filePath(QStringLiteral("Downloads"));
    } else {
        // A platform location that is empty or not an existing folder falls through to the
        // documents folder.
        downloads = folders.platformDownloads;
    }
    // Only the Downloads candidate is checked; the documents folder is returned without a check.
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return QDir::cleanPath(downloads);
    return QDir::cleanPath(folders.documents);
}

QString downloadFolder(const QProcessEnvironment& environment) {
    return downloadFolder(UserFolders::of(environment));
}

QString saveFile(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    // A short write is caught by commit(), which refuses a file with a failed write.
    return saveFileStreamed(folder, fileName, [&bytes](QIODevice& file) { file.write(bytes); });
}

QString saveFileStreamed(const QString& folder, const QString& fileName,
                         const std::function<void(QIODevice& file)>& write) {
    const QString path = QDir(folder).filePath(fileName);
    const QString shown = QDir::toNativeSeparators(path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw AppError(
            QStringLiteral("Folder %1 tidak dapat dibuat").arg(QDir::toNativeSeparators(folder)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("%1 tidak dapat ditulis: %2").arg(shown, file.errorString()));
    // If write throws, the QSaveFile is destroyed uncommitted, which discards its temporary file
    // and leaves the target untouched.
    write(file);
    // An error already recorded during writing is reported without committing.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw AppError(
            QStringLiteral("%1 tidak dapat disimpan: %2").arg(shown, file.errorString()));
    // The path was formed before writing, so the returned text is the target name, not the
    // temporary one.
    return shown;
}
