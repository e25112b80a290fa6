#pragma once

#include <QDir>
#include <QString>
#include <QTest>

// Where tests leave pictures and documents for people to look at: $TARVO_TEST_OUTPUT (set by
// tarvo_add_test), else test-output in the working directory. Created when missing.
inline QString outputDir() {
    QString dir = qEnvironmentVariable("TARVO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::current().filePath(QStringLiteral("test-output"));
    QDir().mkpath(dir);
    return dir;
}

// Opens a slot that only makes pictures for people to look at. Such slots run in a CTest entry
// of their own, labelled "pictures" (ctest -L pictures runs them alone, ctest -LE pictures
// leaves them out); the unit's main entry skips them.
#define PICTURES_ONLY()                                                                            \
    do {                                                                                           \
        if (qEnvironmentVariableIsSet("TARVO_SKIP_PICTURES"))                                      \
            QSKIP("pictures are made by this test's own entry: ctest -L pictures");                \
    } while (false)
