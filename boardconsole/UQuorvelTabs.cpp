// The tab read plans, the write of a setting, and the main window's own setting
// controls ("Man"/"Aut", "Start"/"Stop").

#include "boardconsole/UQuorvel.h"

#include "platform/core/Numbers.h"

namespace quorvel {

using boardconsole::ChoiceRow;

void TForm1::MainPageControlChange()
{
    const platform::TabSheet* page = MainPageControl.ActivePage();
    for (const TabPlan& plan : FTabPlans) {
        if (plan.Tab != page)
            continue;
        // The "Timers" tab's day: read while connected, redrawn from memory while not.
        if (plan.Before)
            plan.Before();
        if (!FConnected)
            return;
        for (const TabRead& read : plan.Reads)
            IssueRead(read);
        if (plan.After)
            plan.After();
        return;
    }
    // "Inputs && Outputs" and "Stop" are filled by the poll; "Parameters" reads nothing.
}

void TForm1::IssueRead(const TabRead& read)
{
    if (read.When && !read.When())
        return;
    FCallbacks.OnGoodReply = [this, &read](TModbusClient*, std::uint8_t, const std::uint8_t* pMsg,
                                           std::uint16_t Length) { ShowRead(read, pMsg, Length); };
    FModbusClient->ReadHoldingRegisters(FSlaveAddress, read.First, read.Count, FRequestTimeout, &FCallbacks);
}

void TForm1::ShowRead(const TabRead& read, const std::uint8_t* pMsg, std::uint16_t Length)
{
    if (!boardconsole::ReplyHoldsRegisters(pMsg, Length, read.Count))
        return;
    for (const RegisterShown& shown : read.Shown) {
        if (shown.Register < read.First || shown.Register >= read.First + read.Count)
            continue;
        shown.Show(ReadSignedWordBE(pMsg, 2 + 2 * static_cast<unsigned>(shown.Register - read.First)));
    }
}

void TForm1::RequestCalibrationStatus()
{
    IssueRead(FCalibrationStatusRead);
}

boardconsole::ConsoleLink TForm1::Link()
{
    return {[this] { return FModbusClient; }, [this] { return FSlaveAddress; }, [this] { return FRequestTimeout; },
            [this] { return FConnected; }, [this] { return FCallbacks; }};
}

void TForm1::DesignDecimalEdits(std::initializer_list<platform::Edit*> edits, int maxLength)
{
    boardconsole::DesignDecimalEdits(edits, maxLength);
}

void TForm1::DesignWholeEdits(std::initializer_list<platform::Edit*> edits, int maxLength)
{
    boardconsole::DesignWholeEdits(edits, maxLength);
}

void TForm1::DesignUpDown(platform::UpDown& upDown, int min, int max)
{
    boardconsole::DesignUpDown(upDown, min, max);
}

void TForm1::BuildMainWindowEdits()
{
    // Register 20 follows "Aut" whichever box was clicked: the pair is exclusive, so
    // the box clicked is the one checked and its Tag is the value.
    ModeMandxfCheckBox.setTag(0);
    ModeAutdxfCheckBox.setTag(1);
    FEdits.add(ChoiceRow{"ModedxfCheckBoxClick", {&ModeMandxfCheckBox, &ModeAutdxfCheckBox}, 20});
    StartStopVrButton.OnClick = [this] { StartStopVrButtonClick(); };
}

void TForm1::StartStopVrButtonClick()
{
    // No link test: the caption follows the click even when the client refuses the write.
    const bool start = StartStopVrButton.Caption() == "Start";
    StartStopVrButton.setCaption(start ? "Stop" : "Start");
    FEdits.Write(26, start ? 1 : 0);
}

} // namespace quorvel
