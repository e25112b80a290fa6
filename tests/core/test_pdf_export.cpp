/*
 * Checks the rule that picks a download folder and the saving of PDF bytes into it, along with the
 * notices a save leaves behind. Each test gets its own QTemporaryDir from init. cleanup first
 * clears any immutable flag, then gives the owner full rights on the temporary root before
 * deleting it. downloadFolderRule is table-driven: each row sets whether the system is Windows,
 * the state of USERPROFILE and which folders exist, then names the folder it expects. The save
 * tests call savePdfToFile with a UserFolders built under the temporary folder, then check the
 * returned native path, the bytes on disk and the entries in the RecordingNotifier.
 */
#include "core/laporan/pdf_export.h"
#include "recording_notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every save test uses this one name, and the expected paths and messages are built by joining it
// onto the chosen folder.
const QString kFileName = QStringLiteral("LabaRugi_2025-03-01_2025-03-31.pdf");
// kOld and kNew differ, so the content check shows whether a file was replaced or kept.
const QByteArray kOld = QByteArrayLiteral("%PDF old statement");
const QByteArray kNew = QByteArrayLiteral("%PDF new statement");

// An unreadable or missing file gives an empty array, which never equals kOld or kNew because both
// are non-empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening WriteOnly truncates the file. The result is true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether a new file can be made in `folder` right now.
bool acceptsNewFiles(const QString& folder) {
    // The probe is removed as soon as it opens, so a folder that accepts files is left as it was.
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

} // namespace

class TestPdfExport final : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. A fresh folder keeps tests from seeing each other's files, and
    // clearing the notifier lets entries().size() count only the current test's notices.
    void init();
    void cleanup();

    void downloadFolderRule_data();
    void downloadFolderRule();
    void savesInTheDownloadFolderAndSaysWhere();
    void replacesAnExistingFileOfTheSameName();
    void makesAMissingDocumentsFolder();
    void unwritableFolderKeepsTheOldFile();
    void folderThatCannotBeMadeIsReported();
    void notifierWithoutTitlesShowsTheTitleFirst();

private:
    UserFolders platformFolders() const;
    // Makes `folder` refuse new files (permissions, or the immutable flag for root).
    bool makeReadOnly(const QString& folder);

    // Held by pointer so that init can make a new folder each time and reset() deletes it at
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path that got chattr +i, or empty when none did. cleanup reads it to undo the flag.
    QString m_immutable;
    // Records every notice the code under test shows. It is shared by all tests and cleared in
    // init.
    RecordingNotifier m_notifier;
};

void TestPdfExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_notifier.clear();
}

// The immutable flag has to come off before the folder can be deleted, so chattr -i runs before
// the permissions are reset and the folder is released.
void TestPdfExport::cleanup() {
    if (!m_immutable.isEmpty())
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_immutable});
    m_immutable.clear();
    if (m_dir)
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

// Folders of a system other than Windows: its download location exists.
UserFolders TestPdfExport::platformFolders() const {
    // windows keeps its default. Only the download folder is created, and the documents folder is
    // left missing.
    UserFolders folders;
    folders.platformDownloads = m_dir->filePath(QStringLiteral("Unduhan"));
    folders.documents = m_dir->filePath(QStringLiteral("Dokumen"));
    QDir().mkpath(folders.platformDownloads);
    return folders;
}

// Owner write permission is removed first. If the folder still accepts files, as it can for root,
// chattr +i is tried and the folder is recorded for cleanup only when that command returns 0. A
// false result means the folder still accepts files, and the caller skips the test.
bool TestPdfExport::makeReadOnly(const QString& folder) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (acceptsNewFiles(folder) &&
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0)
        m_immutable = folder;
    return !acceptsNewFiles(folder);
}

// Each row sets up the environment seen by downloadFolder and names which of the three places it
// must return.
void TestPdfExport::downloadFolderRule_data() {
    QTest::addColumn<bool>("windows");
    // "unset", "" or the name of a folder made in the temporary folder.
    QTest::addColumn<QString>("userProfile");
    QTest::addColumn<bool>("profileHasDownloads");
    QTest::addColumn<bool>("platformDownloadsExists");
    // "profile" (its Downloads), "platform" or "documents".
    QTest::addColumn<QString>("expected");

    // On Windows the profile's Downloads wins when it exists. Without it the result is documents,
    // even when the platform download folder exists.
    QTest::newRow("windows: profile's Downloads")
        << true << "Users/budi" << true << false << "profile";
    QTest::newRow("windows: profile without Downloads")
        << true << "Users/budi" << false << true << "documents";
    QTest::newRow("windows: USERPROFILE unset") << true << "unset" << false << true << "documents";
    QTest::newRow("windows: USERPROFILE empty") << true << "" << false << true << "documents";
    QTest::newRow("elsewhere: platform downloads")
        << false << "unset" << false << true << "platform";
    QTest::newRow("elsewhere: platform downloads missing")
        << false << "unset" << false << false << "documents";
    // Off Windows, a profile with a Downloads folder is ignored. The platform folder is missing
    // here, so documents is expected.
    QTest::newRow("elsewhere: USERPROFILE is not read")
        << false << "Users/budi" << true << false << "documents";
}

void TestPdfExport::downloadFolderRule() {
    QFETCH(bool, windows);
    QFETCH(QString, userProfile);
    QFETCH(bool, profileHasDownloads);
    QFETCH(bool, platformDownloadsExists);
    QFETCH(QString, expected);

    // Every folder in a row lives under the per-test temporary folder, so nothing outside it is
    // touched.
    const QDir base(m_dir->path());
    UserFolders folders;
    folders.windows = windows;
    folders.platformDownloads = base.filePath(QStringLiteral("xdg/Downloads"));
    folders.documents = base.filePath(QStringLiteral("Documents"));
    if (platformDownloadsExists)
        QVERIFY(base.mkpath(QStringLiteral("xdg/Downloads")));
    // The profile path is built even for the "unset" and "" rows, but those rows never expect
    // "profile", so it goes unused there.
    const QString profile = base.filePath(userProfile);
    // "unset" removes the variable, while "" inserts it with an empty value, so an absent variable
    // and an empty one are tested apart.
    if (userProfile == QStringLiteral("unset")) {
        folders.environment.remove(QStringLiteral("USERPROFILE"));
    } else if (userProfile.isEmpty()) {
        folders.environment.insert(QStringLiteral("USERPROFILE"), QString());
    } else {
        QVERIFY(base.mkpath(userProfile));
        folders.environment.insert(QStringLiteral("USERPROFILE"), profile);
        if (profileHasDownloads)
            QVERIFY(QDir(profile).mkdir(QStringLiteral("Downloads")));
    }

    // Maps the row's expected word to a path. cleanPath lets the comparison ignore how the path
    // was joined.
    const QMap<QString, QString> places{
        {QStringLiteral("profile"), QDir(profile).filePath(QStringLiteral("Downloads"))},
        {QStringLiteral("platform"), folders.platformDownloads},
        {QStringLiteral("documents"), folders.documents}};
    QCOMPARE(downloadFolder(folders), QDir::cleanPath(places.value(expected)));
}

// With the platform download folder present, the file goes there. The message is the fixed heading
// plus the same native path that is returned, and it is shown once for 5000 ms.
void TestPdfExport::savesInTheDownloadFolderAndSaysWhere() {
    const UserFolders folders = platformFolders();
    const QString path = savePdfToFile(m_notifier, kNew, kFileName, folders);

    const QString expected =
        QDir::toNativeSeparators(QDir(folders.platformDownloads).filePath(kFileName));
    QCOMPARE(path, expected);
    QCOMPARE(contentOf(path), kNew);
    QCOMPARE(m_notifier.entries().size(), 1);
    const RecordingNotifier::Entry shown = m_notifier.last();
    QCOMPARE(shown.kind, Notifier::Kind::Sukses);
    QCOMPARE(shown.title, QStringLiteral("PDF Tersimpan"));
    QCOMPARE(shown.message, QStringLiteral("File disimpan di:\n") + expected);
    QCOMPARE(shown.durationMs, 5000);
}

// The old file holds kOld three times, making it longer than kNew. Any leftover tail after the
// save would make the content compare fail.
void TestPdfExport::replacesAnExistingFileOfTheSameName() {
    const UserFolders folders = platformFolders();
    const QString target = QDir(folders.platformDownloads).filePath(kFileName);
    QVERIFY(writeFile(target, kOld + kOld + kOld));

    QCOMPARE(savePdfToFile(m_notifier, kNew, kFileName, folders), QDir::toNativeSeparators(target));
    QCOMPARE(contentOf(target), kNew);
    // Nothing of the temporary file is left beside it.
    QCOMPARE(QDir(folders.platformDownloads).entryList(QDir::Files), QStringList{kFileName});
    QCOMPARE(m_notifier.last().kind, Notifier::Kind::Sukses);
}

// The download folder does not exist and documents needs two new levels. The save creates both
// levels, while the download folder stays absent.
void TestPdfExport::makesAMissingDocumentsFolder() {
    UserFolders folders;
    folders.platformDownloads = m_dir->filePath(QStringLiteral("nowhere"));
    folders.documents = m_dir->filePath(QStringLiteral("home/Documents"));
    const QString path = savePdfToFile(m_notifier, kNew, kFileName, folders);
    QCOMPARE(path, QDir::toNativeSeparators(QDir(folders.documents).filePath(kFileName)));
    QCOMPARE(contentOf(path), kNew);
    QVERIFY(!QFileInfo::exists(folders.platformDownloads));
}

// After the folder is made read-only, the save must return an empty string, leave kOld in the file
// and report exactly one Error notice.
void TestPdfExport::unwritableFolderKeepsTheOldFile() {
    const UserFolders folders = platformFolders();
    const QString target = QDir(folders.platformDownloads).filePath(kFileName);
    QVERIFY(writeFile(target, kOld));
    if (!makeReadOnly(folders.platformDownloads))
        QSKIP("this account can write into any folder");

    QCOMPARE(savePdfToFile(m_notifier, kNew, kFileName, folders), QString());
    QCOMPARE(contentOf(target), kOld);
    QCOMPARE(m_notifier.entries().size(), 1);
    const RecordingNotifier::Entry shown = m_notifier.last();
    QCOMPARE(shown.kind, Notifier::Kind::Error);
    QCOMPARE(shown.title, QStringLiteral("Gagal Simpan PDF"));
    const QString prefix =
        QDir::toNativeSeparators(target) + QStringLiteral(" tidak dapat ditulis: ");
    // The message must start with the native path and the fixed phrase and carry some reason after
    // it. qPrintable prints the whole message when the check fails.
    QVERIFY2(shown.message.startsWith(prefix) && shown.message.size() > prefix.size(),
             qPrintable(shown.message));
}

void TestPdfExport::folderThatCannotBeMadeIsReported() {
    // The documents folder would have to be made inside a file.
    UserFolders folders;
    // "home" is a regular file, so no folder can be created beneath it. platformDownloads is left
    // at its default value.
    const QString file = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(writeFile(file, kOld));
    folders.documents = QDir(file).filePath(QStringLiteral("Documents"));

    QCOMPARE(savePdfToFile(m_notifier, kNew, kFileName, folders), QString());
    QCOMPARE(m_notifier.last().kind, Notifier::Kind::Error);
    QCOMPARE(m_notifier.last().title, QStringLiteral("Gagal Simpan PDF"));
    QCOMPARE(m_notifier.last().message, QStringLiteral("Folder %1 tidak dapat dibuat")
                                            .arg(QDir::toNativeSeparators(folders.documents)));
    // The failed save must not disturb the file that blocked the folder.
    QCOMPARE(contentOf(file), kOld);
}

// Plain overrides only the two-argument show. Through showTitled, the title and the message reach
// it joined by a newline, and the duration has no effect on what is shown.
void TestPdfExport::notifierWithoutTitlesShowsTheTitleFirst() {
    struct Plain final : Notifier {
        void show(Kind kind, const QString& message) override { shown = {kind, message}; }
        std::pair<Kind, QString> shown;
    } plain;
    plain.showTitled(Notifier::Kind::Sukses, QStringLiteral("PDF Tersimpan"),
                     QStringLiteral("File disimpan di:\nC:\\a.pdf"), 5000);
    QCOMPARE(plain.shown.first, Notifier::Kind::Sukses);
    QCOMPARE(plain.shown.second, QStringLiteral("PDF Tersimpan\nFile disimpan di:\nC:\\a.pdf"));
}

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestPdfExport)
#include "test_pdf_export.moc"
