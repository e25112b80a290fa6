/*
 * Test doubles for four platform services. Each keeps what the code under test hands it, so the
 * test can inspect it afterwards, and answers with values the test set beforehand.
 * ManualConnectivity is the only one that emits a signal, and only when its state really changes.
 */
#pragma once

#include "core/platform/connectivity.h"
#include "core/platform/file_chooser.h"
#include "core/platform/print_sink.h"
#include "core/platform/url_launcher.h"

#include <QList>
#include <QPair>

// Captures documents sent to the printer instead of showing the print dialog, and answers
// with the result the test set (printed unless told otherwise).
class CapturingPrintSink final : public PrintSink {
public:
    using Job = PrintJob;
    // Every job is kept in call order before the preset result is returned, so a cancelled print
    // is recorded too.
    QCoro::Task<PrintResult> print(PrintJob job) override {
        m_jobs.append(std::move(job));
        co_return m_result;
    }
    const QList<Job>& jobs() const { return m_jobs; }
    void setAccept(bool accept) {
        m_result = accept ? PrintResult::printed() : PrintResult::cancelled();
    }
    void setResult(const PrintResult& result) { m_result = result; }

private:
    QList<Job> m_jobs;
    PrintResult m_result = PrintResult::printed();
};

class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override {
        m_opened.append(url);
        return true;
    }
    const QList<QUrl>& opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

// Answers file dialogs with the names the test sets beforehand.
class ScriptedFileChooser final : public FileChooser {
public:
    void setNextFileName(const QString& path) { m_next = path; }
    // std::exchange returns the prepared name and empties it, so a second dialog with no new
    // setNextFileName in between gets an empty name.
    QString openFile(const QString&, const QString&) override { return std::exchange(m_next, {}); }
    QString saveFile(const QString&, const QString&, const QString&) override {
        return std::exchange(m_next, {});
    }

private:
    QString m_next;
};

class ManualConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;
    bool isOnline() const override { return m_online; }
    void setOnline(bool online) {
        if (online == m_online)
            return;
        m_online = online;
        emit onlineChanged(online);
    }

private:
    bool m_online = true;
};
