// `cmake --install` into a fresh prefix: the installed game starts from there and reads
// the content installed beside it, not the source tree's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "platform/core/ContentDir.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// std::system returns a wait status, in which exit code 1 is not the number 1, so the code is
// unpacked. A run ended by a signal gives -1 and cannot pass as 0.
int Shell(const std::string& command) {
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
// A file that cannot be opened reads as empty, so the checks on its text fail instead of throwing.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(Install, InstalledGameStartsFromItsPrefix) {
    testsupport::TempDir dir;
    fs::path prefix = fs::path(dir.str()) / "prefix";
    ASSERT_EQ(Shell("cmake --install '" + std::string(MINIMART_BINARY_DIR) + "' --prefix '" + prefix.string() +
                  "' > '" + dir.str() + "/install.log' 2>&1"),
              0)
        << Slurp(fs::path(dir.str()) / "install.log");
    fs::path share = prefix / "share";
    for (const fs::path& p : {prefix / "bin/minimart", share / "minimart/content/scenes/NewGamePlay.json",
                              share / "applications/org.minimart.Minimart.desktop",
                              share / "metainfo/org.minimart.Minimart.metainfo.xml",
                              share / "icons/hicolor/256x256/apps/org.minimart.Minimart.png"})
        EXPECT_TRUE(fs::exists(p)) << p;

    fs::path exe = prefix / "bin/minimart";
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved before the two strings are compared.
    EXPECT_EQ(platform::FindContentDir(exe.string()), fs::weakly_canonical(share / "minimart/content").string());
    fs::path data = fs::path(dir.str()) / "data";
    // Starting in / keeps relative paths from leading the game to content in the build or source
    // tree.
    ASSERT_EQ(Shell("cd / && MINIMART_AUDIO=silent '" + exe.string() + "' --headless --frames 5 --data-dir '" +
                  data.string() + "' > /dev/null 2>&1"),
              0);
    std::string log = Slurp(data / "minimart.log");
    EXPECT_NE(log.find("content " + fs::weakly_canonical(share / "minimart/content").string()), std::string::npos)
        << log.substr(0, 400);
    EXPECT_EQ(Shell("'" + exe.string() + "' --version > '" + dir.str() + "/version.txt'"), 0);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(Slurp(fs::path(dir.str()) / "version.txt").rfind("minimart ", 0), 0u);
}
