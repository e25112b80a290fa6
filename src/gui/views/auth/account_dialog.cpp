/*
 * Builds the one-button dialog for an account the server refuses. kindOf maps an exception's
 * dynamic type to a Kind. The constructor takes that Kind's icon, colour, title and object name,
 * adds the message, and wires OK to accept.
 */
#include "gui/views/auth/account_dialog.h"

#include "core/exceptions/app_exceptions.h"
#include "gui/theme/theme.h"

#include <QPushButton>

AccountDialog::AccountDialog(Kind kind, const QString& message, QWidget* host)
    : BarrierDialog(host, 400), m_kind(kind) {
    setObjectName(objectNameFor(kind));
    QString icon;
    QColor color;
    // Each Kind sets an icon name and a colour that are used only in the title row.
    switch (kind) {
    case Kind::NoStore:
        icon = QStringLiteral("storefront");
        color = QColor(0xFF, 0x98, 0x00);
        break;
    case Kind::Blocked:
        icon = QStringLiteral("block");
        color = QColor(0xE5, 0x39, 0x35);
        break;
    case Kind::Inactive:
        icon = QStringLiteral("person_off");
        color = QColor(0x75, 0x75, 0x75);
        break;
    }
    addTitle(titleFor(kind), icon, color);
    addText(message, QStringLiteral("accountDialogMessage"));
    QPushButton* ok = addButton(QStringLiteral("OK"), QStringLiteral("accountDialogOkButton"));
    Theme::setPrimary(ok);
    // Being the default button lets Enter accept the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString AccountDialog::titleFor(Kind kind) {
    switch (kind) {
    case Kind::NoStore:
        return QStringLiteral("Toko Tidak Ditemukan");
    case Kind::Blocked:
        return QStringLiteral("Akun Diblokir");
    case Kind::Inactive:
        return QStringLiteral("Akun Dinonaktifkan");
    }
    // Reached only by a value outside the three enumerators, which gets an empty title.
    return {};
}

QString AccountDialog::objectNameFor(Kind kind) {
    switch (kind) {
    case Kind::NoStore:
        return QStringLiteral("tokoTidakDitemukanDialog");
    case Kind::Blocked:
        return QStringLiteral("akunDiblokirDialog");
    case Kind::Inactive:
        return QStringLiteral("akunDinonaktifkanDialog");
    }
    return {};
}

// The three exception types are tried in turn with dynamic_cast. Anything else gives no value, and
// the login screen then shows that failure in its notice instead.
std::optional<AccountDialog::Kind> AccountDialog::kindOf(const std::exception& error) {
    if (dynamic_cast<const NoStoreException*>(&error))
        return Kind::NoStore;
    if (dynamic_cast<const AccountBlockedException*>(&error))
        return Kind::Blocked;
    if (dynamic_cast<const AccountInactiveException*>(&error))
        return Kind::Inactive;
    return std::nullopt;
}
