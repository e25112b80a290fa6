#pragma once

#include <memory>

class Navigator;
class QWidget;

// How screens come onto the navigator: sliding in over the screen they cover, fading in, or
// taking the place of the whole stack.
class ScreenTransition final {
public:
    ScreenTransition() = delete;

    enum class From { Right, Bottom };

    // Pushes `screen` and slides it in from `from` over a still picture of the screen it
    // covers.
    static QWidget* pushSliding(Navigator& navigator, std::unique_ptr<QWidget> screen, From from,
                                int durationMs);
    // Releases every screen and shows `screen` alone; nothing remains to go back to.
    static QWidget* replaceAll(Navigator& navigator, std::unique_ptr<QWidget> screen);
    // Lets `screen` appear out of the background colour.
    static void fadeIn(QWidget* screen, int durationMs);
};
