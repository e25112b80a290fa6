#pragma once

#include "core/platform/url_launcher.h"

// Opens addresses with the desktop's default handler (the user's browser for web pages).
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};
