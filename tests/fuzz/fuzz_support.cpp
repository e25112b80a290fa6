/*
 * Turns libFuzzer's raw input into Qt types, pulls a reply's data object out of it, creates the
 * QCoreApplication once, and aborts on a failed expectation.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

std::optional<QJsonObject> replyData(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes(data, size));
    if (!document.isObject())
        return std::nullopt;
    return document.object().value(QStringLiteral("data")).toObject();
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // These are static because QCoreApplication keeps argc and argv, which must outlive it. The
    // application is never deleted.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz: %s %s\n", what, qUtf8Printable(detail));
    // abort runs no destructors, so the temporary database folder stays on disk.
    std::abort();
}

} // namespace fuzz
