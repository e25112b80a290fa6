/*
 * Helpers that run poppler command-line tools found on PATH and turn their output into Qt values.
 * Every query goes through run(), which starts the tool, waits up to a minute and returns standard
 * output, or an empty array with a warning on failure. When a tool is absent or fails, the readers
 * therefore get empty text, no words, an empty size or a null image.
 */
#include "pdf_probe.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace pdf_probe {

namespace {

// Page 3 gives -f 3 -l 3, so the first and last page are both 3; zero or a negative number gives
// no options, and the tool then covers every page.
QStringList pageRange(int page) {
    if (page <= 0)
        return {};
    return {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page)};
}

} // namespace

QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

QStringList missingTools(const QStringList& names) {
    QStringList missing;
    for (const QString& name : names) {
        if (tool(name).isEmpty())
            missing.append(name);
    }
    return missing;
}

QByteArray run(const QString& name, const QStringList& arguments) {
    QProcess process;
    process.start(tool(name), arguments);
    // A timeout of 60000 ms, a crash or a nonzero exit code all count as failure, and standard
    // error goes to the test log.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << name << arguments << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

bool write(const QString& path, const QByteArray& pdf) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

QString text(const QString& pdf, int page) {
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), pageRange(page) + QStringList{pdf, QStringLiteral("-")}));
}

QStringList lines(const QString& pdf) {
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    QStringList found;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        // Form feeds are removed as well, so a line holding only a page break is dropped as empty.
        const QString trimmed = l.trimmed().remove(QLatin1Char('\f'));
        if (!trimmed.isEmpty())
            found.append(trimmed);
    }
    return found;
}

QList<Word> words(const QString& pdf, int page) {
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-bbox")} + pageRange(page) +
                                             QStringList{pdf, QStringLiteral("-")}));
    // -bbox prints HTML with one word element per word; the five groups are the four box edges and
    // the text, and only &amp; is turned back into &.
    static const QRegularExpression pattern(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(html)) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        found.append({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                      QRectF(topLeft, bottomRight)});
    }
    return found;
}

QSizeF pageSize(const QString& pdf) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    static const QRegularExpression pattern(
        QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = pattern.match(info);
    // A size is returned only when pdfinfo reports exactly one page; any other page count gives an
    // empty QSizeF.
    if (!m.hasMatch() || !info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        return {};
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

QImage render(const QString& pdf, const QString& prefix, int dpi, int page, bool grey) {
    QStringList arguments{QStringLiteral("-r"), QString::number(dpi)};
    if (grey)
        arguments.append(QStringLiteral("-gray"));
    // -singlefile makes pdftoppm write prefix.png without a page number, which is the file read
    // back; QImage is null when no such file exists.
    arguments += QStringList{QStringLiteral("-png")} + pageRange(page) +
                 QStringList{QStringLiteral("-singlefile"), pdf, prefix};
    run(QStringLiteral("pdftoppm"), arguments);
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace pdf_probe
