#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

#include <exception>
#include <optional>

// The dialog the login screen shows when the cloud service refuses the account itself: the
// shop is missing, the account is blocked, or it is switched off. It carries the server's
// message and one "OK" button; a click beside it closes it too.
class AccountDialog final : public BarrierDialog {
    Q_OBJECT
public:
    enum class Kind { NoStore, Blocked, Inactive };

    AccountDialog(Kind kind, const QString& message, QWidget* host);

    Kind kind() const { return m_kind; }
    static QString titleFor(Kind kind);
    static QString objectNameFor(Kind kind);
    // The kind of an account exception, or nothing for any other failure.
    static std::optional<Kind> kindOf(const std::exception& error);

private:
    Kind m_kind;
};
