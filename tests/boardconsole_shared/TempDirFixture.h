#pragma once
// A temporary folder that is both the current directory and the program folder, for
// the tests of the consoles and of the pieces they share.

#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sharedtest {

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TempDirFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/boardshared-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::setProgramFolder(dir.string() + "/");
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldCwd);
        platform::setProgramFolder("");
        std::filesystem::remove_all(dir);
    }
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
    std::filesystem::path oldCwd;
};

} // namespace sharedtest
