// SPDX-License-Identifier: MIT
// Languages: canonical tags, interning, the default and matching.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs spellings, locale settings and range lists through the language functions and compares
// text, pointers and booleans with tables of expected values. Interning is judged by pointer: a
// raw spelling and its canonical form must give the same object. The default language is read
// under a guard object that sets the process environment for one row and then puts it back. The
// boxed type follows the same rule, as a copy is the same pointer and a free leaves the language
// usable.
TEST(Language, CanonicalFormAndInterning)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"en_US", "en-us"}, {"EN-us", "en-us"}, {"zh_Hant_TW", "zh-hant-tw"},
        {"de", "de"},       {"", ""},
    };
    for (const auto &c : cases) {
        VeltoLanguage *lang = velto_language_from_string(c.in);
        EXPECT_STREQ(velto_language_to_string(lang), c.out) << c.in;
        EXPECT_EQ(lang, velto_language_from_string(c.out)) << c.in;
    }
    EXPECT_EQ(velto_language_from_string(nullptr), nullptr);
    EXPECT_EQ(velto_language_to_string(nullptr), nullptr);
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnv {
public:
    // A null argument unsets its variable, while an empty string sets it to an empty value. The
    // old value is copied before the change, since g_setenv may invalidate the pointer from
    // g_getenv.
    LocaleEnv(const char *all, const char *ctype, const char *lang)
    {
        const char *values[] = {all, ctype, lang};
        for (int i = 0; i < 3; i++) {
            const char *old = g_getenv(names_[i]);
            saved_[i] = old ? old : "";
            had_[i] = old != nullptr;
            if (values[i])
                g_setenv(names_[i], values[i], TRUE);
            else
                g_unsetenv(names_[i]);
        }
    }
    ~LocaleEnv()
    {
        for (int i = 0; i < 3; i++) {
            if (had_[i])
                g_setenv(names_[i], saved_[i].c_str(), TRUE);
            else
                g_unsetenv(names_[i]);
        }
    }

private:
    const char *names_[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved_[3];
    // Tells an unset variable from one set to an empty string, as both leave an empty entry in
    // saved_.
    bool had_[3];
};

TEST(Language, DefaultFromEnvironment)
{
    // LC_ALL goes before LC_CTYPE and that before LANG, with empty values passed over. C.UTF-8 in
    // LC_ALL settles on en-us even though LANG says it_IT.
    const struct {
        const char *all, *ctype, *lang, *expected;
    } cases[] = {
        {"de_DE.UTF-8@euro", "fr_FR", "it_IT", "de-de"},
        {nullptr, "fr_FR.ISO-8859-1", "it_IT", "fr-fr"},
        {"", "", "pt_BR.UTF-8", "pt-br"},
        {"C.UTF-8", nullptr, "it_IT", "en-us"},
        {"POSIX", nullptr, nullptr, "en-us"},
        {"C", nullptr, nullptr, "en-us"},
        {nullptr, nullptr, nullptr, "en-us"},
        {nullptr, nullptr, "sr_RS@latin", "sr-rs"},
    };
    for (const auto &c : cases) {
        // Has to live through the call below; it is destroyed at the end of each pass, so the next
        // row starts from the original environment.
        LocaleEnv env(c.all, c.ctype, c.lang);
        EXPECT_STREQ(velto_language_to_string(velto_language_get_default()), c.expected)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(Language, Matches)
{
    // A range covers whole subtags from the left: en takes in en-us but not english, and en-us
    // does not take in plain en.
    const struct {
        const char *lang, *ranges;
        bool matches;
    } cases[] = {
        {"en-us", "en", true},    {"en-us", "de;en", true},   {"en-us", "de, fr en", true},
        {"en-us", "*", true},     {"en-us", "EN-US", true},   {"en", "en-us", false},
        {"english", "en", false}, {"en-us", "de, fr", false}, {"sr-latn", "sr", true},
        {"en-us", "", false},     {"en-us", ";;", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ((bool) velto_language_matches(velto_language_from_string(c.lang), c.ranges),
                  c.matches)
            << c.lang << " in " << c.ranges;
    EXPECT_TRUE(velto_language_matches(nullptr, "*"));
    EXPECT_FALSE(velto_language_matches(nullptr, "en"));
    EXPECT_FALSE(velto_language_matches(velto_language_from_string("en"), nullptr));
}

TEST(Language, BoxedTypeKeepsThePointer)
{
    VeltoLanguage *lang = velto_language_from_string("ja");
    EXPECT_EQ(g_boxed_copy(VELTO_TYPE_LANGUAGE, lang), (gpointer) lang);
    g_boxed_free(VELTO_TYPE_LANGUAGE, lang);
    EXPECT_STREQ(velto_language_to_string(lang), "ja");
}

} // namespace
