#pragma once

#include <QUrl>

// Opens an address in the user's browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool open(const QUrl& url) = 0;
};
