// SPDX-License-Identifier: MIT
// An allocation that fails inside the library ends the program with a
// message naming the size, as GLib's allocator does; no std::bad_alloc
// reaches the C caller (std::terminate would end it without a word of why).
#include <velto/velto-ft2.h>
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// The address space the process has now, in bytes.
size_t address_space()
{
    unsigned long pages = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * (size_t) sysconf(_SC_PAGESIZE);
}

// Leaves room for `room` more bytes of address space, and no core file.
void limit_to(size_t room)
{
    struct rlimit core = {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rlim_t limit = address_space() + room;
    struct rlimit as = {limit, limit};
    setrlimit(RLIMIT_AS, &as);
}

TEST(OutOfMemory, AbortsNamingTheSize)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators report this themselves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string message = "Velto-ERROR \\*\\*: failed to allocate [0-9]+ bytes";
    struct Case {
        const char *name;
        void (*run)();
    } cases[] = {
        // A million tab stops: 12 bytes each in one vector.
        {"tab stops",
         [] {
             limit_to(4 << 20);
             velto_tab_array_free(velto_tab_array_new(1 << 20, FALSE));
         }},
        // 64 MB of text: the layout's copy and its per-character data.
        {"a long text",
         [] {
             std::string text(64 << 20, 'a');
             for (size_t i = 40; i < text.size(); i += 41)
                 text[i] = ' ';
             VeltoFontMap *map = velto_ft2_font_map_new();
             VeltoContext *context = velto_font_map_create_context(map);
             VeltoLayout *layout = velto_layout_new(context);
             limit_to(96 << 20);
             velto_layout_set_text(layout, text.data(), (int) text.size());
             VeltoRectangle logical;
             velto_layout_get_extents(layout, nullptr, &logical);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), message);
    }
}

} // namespace
