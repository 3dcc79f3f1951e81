// SPDX-License-Identifier: MIT
// The rc file lookup and the module directory helpers of config.cc.

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "velto/velto.h"

namespace {

using Strings = std::vector<std::string>;

// Copies the strings out before g_strfreev releases the array, so the call can sit straight inside
// an expectation. A null array and one that holds just its terminator both give an empty vector,
// so rows that use it cannot tell the two apart.
Strings take_vector(char **vector)
{
    Strings out;
    for (char **p = vector; p && *p; p++)
        out.emplace_back(*p);
    g_strfreev(vector);
    return out;
}

// Takes ownership of text. Null becomes nullopt while "" stays an empty string, which keeps a
// missing key distinct from a key with an empty value.
std::optional<std::string> take_text(char *text)
{
    if (!text)
        return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

// A scratch directory holding $XDG_CONFIG_HOME/velto/veltorc and a file
// for $VELTO_RC_FILE, with the environment pointed at them.
class RcFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = g_dir_make_tmp("velto-config-XXXXXX", nullptr);
        ASSERT_NE(dir_, nullptr);
        xdg_ = std::string(dir_) + "/xdg";
        named_ = std::string(dir_) + "/named.rc";
        // The parent directory has to exist, because g_file_set_contents does not create one. The
        // named file sits directly in dir_ and needs no such step.
        g_mkdir_with_parents((xdg_ + "/velto").c_str(), 0700);
        // Both variables are set anew before each test of this fixture, so a test may change or
        // unset them without upsetting the next one.
        g_setenv("XDG_CONFIG_HOME", xdg_.c_str(), TRUE);
        g_setenv("VELTO_RC_FILE", named_.c_str(), TRUE);
    }

    void TearDown() override
    {
        // Works from the inside out, since rmdir refuses a directory that still has entries. Files
        // a test left out are no problem: the results are ignored.
        g_remove((xdg_ + "/velto/veltorc").c_str());
        g_rmdir((xdg_ + "/velto").c_str());
        g_rmdir(xdg_.c_str());
        g_remove(named_.c_str());
        g_rmdir(dir_);
        g_free(dir_);
    }

    // nullopt leaves the file out.
    void write_files(const std::optional<std::string> &user,
                     const std::optional<std::string> &named)
    {
        write(xdg_ + "/velto/veltorc", user);
        write(named_, named);
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. For nullopt it
    // removes the file, so content from an earlier call cannot linger; a missing file is fine.
    static void write(const std::string &path, const std::optional<std::string> &content)
    {
        if (content)
            ASSERT_TRUE(
                g_file_set_contents(path.c_str(), content->data(), content->size(), nullptr));
        else
            g_remove(path.c_str());
    }

    char *dir_ = nullptr;
    std::string xdg_;
    std::string named_;
};

struct RcCase {
    const char *what;
    std::optional<std::string> user;  // $XDG_CONFIG_HOME/velto/veltorc
    std::optional<std::string> named; // $VELTO_RC_FILE
    const char *key;
    // nullopt expects a null return, "" a key that was found with nothing after the equals sign.
    std::optional<std::string> expected;
};

const RcCase rc_cases[] = {
    {"user file alone", "[Velto]\nModulesPath=/u\n", std::nullopt, "Velto/ModulesPath", "/u"},
    {"named file alone", std::nullopt, "[Velto]\nModulesPath=/n\n", "Velto/ModulesPath", "/n"},
    {"named file overrides", "[Velto]\nModulesPath=/u\n", "[Velto]\nModulesPath=/n\n",
     "Velto/ModulesPath", "/n"},
    {"named file without the key keeps the user value", "[Velto]\nModulesPath=/u\n",
     "[Velto]\nOther=/n\n", "Velto/ModulesPath", "/u"},
    {"broken named file keeps the user value", "[Velto]\nModulesPath=/u\n", "not a key file\n",
     "Velto/ModulesPath", "/u"},
    {"no file", std::nullopt, std::nullopt, "Velto/ModulesPath", std::nullopt},
    {"other group", "[Other]\nModulesPath=/u\n", std::nullopt, "Velto/ModulesPath", std::nullopt},
    {"any group and key", "[Other]\nSomeKey=v\n", std::nullopt, "Other/SomeKey", "v"},
    {"key file escapes", "[Velto]\nModulesPath=\\sa\\tb\\\\c\n", std::nullopt, "Velto/ModulesPath",
     " a\tb\\c"},
    {"value that is not UTF-8 comes raw", "[Velto]\nModulesPath=/m\xff\xfe\n", std::nullopt,
     "Velto/ModulesPath", "/m\xff\xfe"},
    {"empty value", "[Velto]\nModulesPath=\n", std::nullopt, "Velto/ModulesPath", ""},
    {"key without group", "[Velto]\nModulesPath=/u\n", std::nullopt, "ModulesPath", std::nullopt},
    {"empty key", "[Velto]\nModulesPath=/u\n", std::nullopt, "Velto/", std::nullopt},
    {"empty group", "[Velto]\nModulesPath=/u\n", std::nullopt, "/ModulesPath", std::nullopt},
};

TEST_F(RcFiles, KeyLookup)
{
    for (const RcCase &c : rc_cases) {
        SCOPED_TRACE(c.what);
        // All rows share one directory, so both files are written or removed for each row.
        write_files(c.user, c.named);
        EXPECT_EQ(take_text(velto_config_key_get(c.key)), c.expected);
    }
}

TEST_F(RcFiles, NullKey)
{
    write_files("[Velto]\nModulesPath=/u\n", std::nullopt);
    // Compares the raw pointer, as the expected null leaves nothing to free.
    EXPECT_EQ(velto_config_key_get(nullptr), nullptr);
}

// Unset or empty, VELTO_RC_FILE names no file.
TEST_F(RcFiles, EmptyRcFileVariableIsIgnored)
{
    // The two files disagree on purpose: "/u" can come back only if the named file was left
    // unread.
    write_files("[Velto]\nModulesPath=/u\n", "[Velto]\nModulesPath=/n\n");
    g_setenv("VELTO_RC_FILE", "", TRUE);
    EXPECT_EQ(take_text(velto_config_key_get("Velto/ModulesPath")), "/u");
    g_unsetenv("VELTO_RC_FILE");
    EXPECT_EQ(take_text(velto_config_key_get("Velto/ModulesPath")), "/u");
}

// Files are read on every lookup, not once.
TEST_F(RcFiles, ChangesAreSeen)
{
    write_files("[Velto]\nModulesPath=/one\n", std::nullopt);
    EXPECT_EQ(take_text(velto_config_key_get("Velto/ModulesPath")), "/one");
    write_files("[Velto]\nModulesPath=/two\n", std::nullopt);
    EXPECT_EQ(take_text(velto_config_key_get("Velto/ModulesPath")), "/two");
    // This directory is not created, and the last write_files call removed the named file, so the
    // lookup has nothing to find.
    std::string other = std::string(dir_) + "/other";
    g_setenv("XDG_CONFIG_HOME", other.c_str(), TRUE);
    EXPECT_EQ(take_text(velto_config_key_get("Velto/ModulesPath")), std::nullopt);
}

TEST(ModuleDirectories, SysconfSubdirectory)
{
    EXPECT_STREQ(velto_get_sysconf_subdirectory(), VELTO_SYSCONFDIR "/velto");
}

// The test environment leaves VELTO_LIBDIR unset; it is read only once.
TEST(ModuleDirectories, LibSubdirectoryIsReadOnce)
{
    // The quoted name is the environment variable; the bare VELTO_LIBDIR below is the compile-time
    // macro. With the variable set, the macro would be the wrong thing to expect.
    ASSERT_EQ(g_getenv("VELTO_LIBDIR"), nullptr);
    const char *first = velto_get_lib_subdirectory();
    EXPECT_STREQ(first, VELTO_LIBDIR "/velto");
    g_setenv("VELTO_LIBDIR", "/elsewhere", TRUE);
    // Compares addresses, not text: the later call has to hand back the very same string.
    EXPECT_EQ(velto_get_lib_subdirectory(), first);
    EXPECT_STREQ(velto_get_lib_subdirectory(), VELTO_LIBDIR "/velto");
}

TEST(ModuleDirectories, SplitFileList)
{
    const std::string home = g_get_home_dir();
    // Empty pieces vanish, so "::/a:::/b::" gives two entries, while blanks around a name stay.
    // Only "~/" at the start of an entry becomes the home directory; "~y", "~" and the inner one
    // of "/p/~/z" are kept.
    const struct {
        const char *list;
        Strings expected;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {":::", {}},
        {"/a", {"/a"}},
        {"/a:/b", {"/a", "/b"}},
        {"::/a:::/b::", {"/a", "/b"}},
        {" a : b ", {" a ", " b "}},
        {"~/x:~y:/p/~/z:~", {home + "/x", "~y", "/p/~/z", "~"}},
        {"rel/dir:./x", {"rel/dir", "./x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        EXPECT_EQ(take_vector(velto_split_file_list(c.list)), c.expected);
    }
}

} // namespace
