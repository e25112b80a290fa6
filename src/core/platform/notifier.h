#pragma once

#include <QString>

// The four kinds of short notification (toasts). Controllers report through this interface and
// never open widgets themselves; the program installs AppSnackbar, tests a recording notifier.
class Notifier {
public:
    enum class Kind { Sukses, Error, Info, Peringatan };

    virtual ~Notifier() = default;
    virtual void show(Kind kind, const QString& message) = 0;
    // A toast with a bold title over the message, shown for `durationMs` (0 or less: the kind's
    // own time). A notifier without titles shows the title as the message's first line.
    virtual void showTitled(Kind kind, const QString& title, const QString& message,
                            [[maybe_unused]] int durationMs) {
        show(kind, title + QLatin1Char('\n') + message);
    }

    void sukses(const QString& message) { show(Kind::Sukses, message); }
    void error(const QString& message) { show(Kind::Error, message); }
    void info(const QString& message) { show(Kind::Info, message); }
    void peringatan(const QString& message) { show(Kind::Peringatan, message); }
};
