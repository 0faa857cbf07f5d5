#include "LogFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Sets an environment variable (nothing: unsets it) for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* before = std::getenv(name))
            m_before = before;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_before ? setenv(m_name, m_before->c_str(), 1) : unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_before;
};

std::filesystem::path UsersOwnHome() {
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "";
}

// The log's folder is the user's own whatever the environment says: the base directory's state
// folder, else the home's, with no home in the environment the one of the user's account, never
// a folder that other users share.
TEST(LogFolder, IsTheUsersOwnWhateverTheEnvironmentLacks) {
    ASSERT_FALSE(UsersOwnHome().empty());
    const std::filesystem::path own = UsersOwnHome() / ".local/state/varnel";
    const struct {
        const char* state;
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {"/srv/state", "/home/player", "/srv/state/varnel"},
        {nullptr, "/home/player", "/home/player/.local/state/varnel"},
        {"relative/state", "/home/player", "/home/player/.local/state/varnel"},
        {nullptr, nullptr, own},
        {nullptr, "", own},
        {nullptr, "relative", own},
    };
    for (const auto& c : cases) {
        const ScopedEnv state("XDG_STATE_HOME", c.state);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(LogFolder(), c.expected)
            << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
        EXPECT_NE(LogFolder().string().rfind("/tmp", 0), 0u);
    }
}

} // namespace
