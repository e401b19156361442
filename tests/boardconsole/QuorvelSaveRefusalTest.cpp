// Saving a parameter set onto a file that cannot be written, without a board: the memo
// names the file and the reason, the old file stays byte for byte and no temporary
// file is left beside it.

#include "QuorvelParametersSupport.h"
#include "QuorvelTestSupport.h"
#include "tests/boardconsole_shared/TempDirFixture.h"
#include "tests/platform_core/FailingDisk.h"

#include <optional>

using namespace quorveltest;

namespace {

class QuorvelSaveRefusal : public QuorvelFixture {};

} // namespace

TEST_F(QuorvelSaveRefusal, ReadOnlyFileOrFullFolderIsRefusedWithTheReason)
{
    installDefinitionFiles(dir);
    const std::string path = (dir / "board.cnf").string();
    // The starting text has a hand-written comment line and CRLF endings, so the byte-for-byte
    // comparison below shows the refused save rewrote nothing.
    const std::string before = "; kept by hand\r\n[Settings]\r\nAutoMode=1\r\n";
    const struct {
        const char* what;
        std::optional<coretest::DiskFailure> disk;
        std::string reason;
    } cases[] = {
        {"read-only file", std::nullopt, "the file is read-only"},
        {"full folder", coretest::DiskFailure::FullWhileWriting, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the same file, whatever the case before left behind.
        std::filesystem::remove(path);
        WriteText("board.cnf", before);
        // The read-only case needs no simulated disk: owner and group get read permission only.
        if (!c.disk)
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        TestForm& f = start();
        dialogs.queueFileName(path);
        {
            // The FailingDisk is destroyed at the end of this block, so only the click runs with
            // it.
            std::optional<coretest::FailingDisk> disk;
            if (c.disk)
                disk.emplace(*c.disk);
            f.SaveButton.click();
        }
        const std::vector<std::string> lines = f.ParametersMemo.Lines();
        // At least three lines are needed for the slice of the last three lines to be in range.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
                  (std::vector<std::string>{"Save Configuration To File: " + path,
                                            "cannot write " + path + ": " + c.reason, "ERROR!"}));
        EXPECT_TRUE(f.SaveButton.Enabled() && f.LoadButton.Enabled());
        EXPECT_EQ(sharedtest::ReadText(path), before);
        // rfind at position 0 tests whether a name starts with "board.cnf.", the form a temporary
        // beside the target would take.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().rfind("board.cnf.", 0), std::string::npos) << entry.path();
        // start() in the next case builds a new window.
        app.reset();
    }
}
