#pragma once

#include <QDir>
#include <QString>

// Where tests leave pictures and documents for people to look at: $TARVO_TEST_OUTPUT (set by
// tarvo_add_test), else test-output in the working directory. Created when missing.
inline QString outputDir() {
    QString dir = qEnvironmentVariable("TARVO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::current().filePath(QStringLiteral("test-output"));
    QDir().mkpath(dir);
    return dir;
}
