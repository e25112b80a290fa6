/*
 * Notifier that appends each toast, plain or titled, to a list in the order shown, so a test can
 * check the sequence, the last one or any match.
 */
#pragma once

#include "core/platform/notifier.h"

#include <QList>
#include <QPair>

// Keeps every toast a controller shows, so tests assert on the exact texts.
class RecordingNotifier final : public Notifier {
public:
    struct Entry {
        Kind kind;
        QString message;
        QString title;      // empty for a toast without one
        int durationMs = 0; // 0: the kind's own time
    };

    void show(Kind kind, const QString& message) override {
        m_entries.append({kind, message, QString(), 0});
    }
    void showTitled(Kind kind, const QString& title, const QString& message,
                    int durationMs) override {
        m_entries.append({kind, message, title, durationMs});
    }

    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    Entry last() const {
        // With nothing recorded, last() returns an Info entry with empty texts rather than
        // failing, so lastMessage() is then empty.
        return m_entries.isEmpty() ? Entry{Kind::Info, QString(), QString(), 0} : m_entries.last();
    }
    QString lastMessage() const { return last().message; }
    // Only kind and message must match; title and duration are ignored.
    bool contains(Kind kind, const QString& message) const {
        for (const Entry& e : m_entries) {
            if (e.kind == kind && e.message == message)
                return true;
        }
        return false;
    }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};
