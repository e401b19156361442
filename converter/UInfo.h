#pragma once
// The info window shown for four seconds when the program starts: the converter's
// picture, the maker and the software version. It closes itself and is freed.

#include "platform/controls/Controls.h"

namespace pellix {

class TInfo : public platform::Form {
public:
    explicit TInfo(platform::Application& app);

    void InfoTimerTimer();
    void FormClose(platform::CloseAction& action);

    platform::Image InfoImage{*this};
    platform::Label DorvikdxfLabel{*this, "UAB DORVIK"};
    platform::Label VersionLabel{*this, "Software ver.: 1.01"};
    platform::Timer InfoTimer{loop()};
};

} // namespace pellix
