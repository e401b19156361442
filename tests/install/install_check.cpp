// A console's main window as its program creates it, without a screen, placed beside
// the installed programs by the install check (tools/install-check.sh). It goes
// through the same lookup of the definition files as the program: their folder beside
// the executable's real location. It saves the parameter set offline into the file
// named by its argument and succeeds when that file holds the items of the console's
// definition file; it prints the definition file and the folders the console writes into.

#include "platform/controls/Dialogs.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/VirtualEventLoop.h"

#if defined(INSTALL_CHECK_ZANDREL)
#include "k5console/UZandrel.h"
namespace console = zandrel;
#define CREATE_CONSOLE_FORMS zandrel::CreateZandrelForms
#else
#include "boardconsole/UQuorvel.h"
namespace console = quorvel;
#define CREATE_CONSOLE_FORMS quorvel::CreateQuorvelForms
#endif

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <configuration file to save>\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    platform::VirtualEventLoop loop;
    platform::ScriptedDialogs dialogs;
    platform::Application app(loop, dialogs);
    console::TForm1& form = CREATE_CONSOLE_FORMS(app);
    std::printf("definition file: %s\nini folder: %s\nlog folder: %s\n", form.DefinitionPath().c_str(),
                form.IniDirectory().c_str(), platform::programWriteFolder().c_str());

    dialogs.queueFileName(file);
    form.SaveButton.click();
    const int items = form.Transfer().ActiveItemCount();
    std::size_t keys = 0;
    const platform::IniFile saved(file);
    for (const std::string& section : saved.ReadSections())
        keys += saved.ReadSection(section).size();
    std::printf("saved %d items (%zu keys) into %s\n", items, keys, file.c_str());
    for (const auto& message : dialogs.messages())
        std::printf("message: %s\n", message.text.c_str());
    return items > 0 && keys >= static_cast<std::size_t>(items) ? 0 : 1;
}
