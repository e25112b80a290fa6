/*
 * Returns what QDesktopServices::openUrl reports for the address.
 */
#include "gui/platform/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
