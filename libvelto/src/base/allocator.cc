// SPDX-License-Identifier: MIT
// The library's operator new: an allocation that fails ends the program
// with a message naming its size, as GLib's allocator does, rather than
// throwing std::bad_alloc, which no C caller could catch (nothing thrown
// may cross the C API).  The version script exports none of it, so a
// program that links the shared library keeps its own operator new, while
// the library and the C++ runtime linked into it call this one.  The sanitizer builds keep their allocators, which end
// the program with a report naming the size themselves.
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

[[noreturn]] void out_of_memory(size_t size)
{
    // Nothing here allocates: the message is formatted on the stack.
    const char *name = g_get_prgname();
    char message[256];
    int length = g_snprintf(message, sizeof message,
                            "\n(%s:%ld): Velto-ERROR **: failed to allocate %zu bytes\n",
                            name ? name : "process", (long) getpid(), size);
    if (length > 0) {
        size_t n = std::min(sizeof message - 1, (size_t) length);
        for (size_t done = 0; done < n;) {
            ssize_t w = write(STDERR_FILENO, message + done, n - done);
            if (w <= 0)
                break;
            done += (size_t) w;
        }
    }
    abort();
}

void *allocate(size_t size) noexcept
{
    return malloc(size ? size : 1);
}

void *allocate_aligned(size_t size, std::align_val_t alignment) noexcept
{
    size_t align = std::max((size_t) alignment, sizeof(void *));
    void *p = nullptr;
    return posix_memalign(&p, align, size ? size : 1) == 0 ? p : nullptr;
}

} // namespace

void *operator new(size_t size)
{
    void *p = allocate(size);
    if (!p)
        out_of_memory(size);
    return p;
}

void *operator new[](size_t size)
{
    void *p = allocate(size);
    if (!p)
        out_of_memory(size);
    return p;
}

void *operator new(size_t size, std::align_val_t alignment)
{
    void *p = allocate_aligned(size, alignment);
    if (!p)
        out_of_memory(size);
    return p;
}

void *operator new[](size_t size, std::align_val_t alignment)
{
    void *p = allocate_aligned(size, alignment);
    if (!p)
        out_of_memory(size);
    return p;
}

// The forms that report failure with NULL keep doing so (a stable sort
// asks for its buffer with them and does without it).
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocate_aligned(size, alignment);
}

void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocate_aligned(size, alignment);
}
