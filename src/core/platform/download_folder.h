#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

class QIODevice;

// Where files the user asks for (exported reports, backups) are saved: on Windows the Downloads
// folder of USERPROFILE, elsewhere the platform's download location, each only when it exists;
// otherwise the documents folder.
struct UserFolders {
    bool windows = false;
    QProcessEnvironment environment;
    QString platformDownloads; // the platform's own download location (not used on Windows)
    QString documents;

    // This system's, with the given environment.
    static UserFolders of(const QProcessEnvironment& environment);
};

QString downloadFolder(const UserFolders& folders);
QString downloadFolder(const QProcessEnvironment& environment);

// Writes `bytes` as `fileName` in `folder` (made when missing), replacing a file of that name
// only once the new content is complete, so a failed save leaves the old file as it was.
// Returns the file's path in the platform's notation. Throws AppError with a readable text.
QString saveFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
// The same for content written in pieces (a backup of a year): `write` gets the open file, a
// temporary one in the same folder that takes the name only when `write` returned and every
// piece reached the disk. An exception from `write` leaves the old file and is passed on.
QString saveFileStreamed(const QString& folder, const QString& fileName,
                         const std::function<void(QIODevice& file)>& write);
