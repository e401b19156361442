#pragma once
// The splash window of both consoles: a JPEG picture, shown modally when the main
// window first appears, closed by its own timer 2000 ms after it was created (the
// timer runs from creation, not from the show). It frees itself once closed.

#include "platform/controls/Controls.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace boardconsole {

// What differs between the consoles' splash windows.
struct SplashDesign {
    int clientWidth = 0;
    int clientHeight = 0;
    int imageLeft = 0;          // where the picture sits in the client area
    int imageTop = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    const std::uint8_t* jpeg = nullptr;
    std::size_t jpegSize = 0;
};

class TInfo : public platform::Form {
public:
    // reference: the console's unit-level Info, cleared when this window is destroyed.
    TInfo(platform::Application& app, const SplashDesign& design, TInfo*& reference);
    ~TInfo() override;

    void InfoTimerTimer();
    void FormClose(platform::Control& Sender, platform::CloseAction& Action);

    // Why the picture could not be shown (empty when it was decoded).
    const std::string& pictureError() const { return FPictureError; }

    platform::Image Image1{*this};
    platform::Timer InfoTimer{loop()};

private:
    TInfo*& FReference;
    std::string FPictureError;
};

// The Quorvel console's splash picture (489 x 129, generated at build time).
SplashDesign QuorvelSplash();

} // namespace boardconsole
