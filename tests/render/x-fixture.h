// SPDX-License-Identifier: MIT
// Helpers of the X binding tests: the suite's display, pixmaps read back
// as images, and a private X server for tests that need one of their own.
#pragma once

#include "render-fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace render_test {

// XOpenDisplay, tried again for a while: a busy server's listen queue can
// refuse a connection (EAGAIN) that a moment later it accepts.
inline Display *open_display(const char *name = nullptr)
{
    for (int i = 0; i < 100; i++) {
        if (Display *d = XOpenDisplay(name))
            return d;
        g_usleep(20 * 1000);
    }
    return nullptr;
}

// The pixels of a drawable as 0xRRGGBB values.
struct XImagePixels {
    int width = 0, height = 0;
    std::vector<unsigned long> px;
    unsigned long at(int x, int y) const { return px[(size_t) y * width + x]; }
    // Ink on a white ground: 255 minus the mean channel.
    Gray ink() const
    {
        Gray g(width, height);
        for (size_t i = 0; i < px.size(); i++) {
            unsigned long v = px[i];
            int mean = (int) (((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255)) / 3;
            g.px[i] = (uint8_t) (255 - mean);
        }
        return g;
    }
};

inline XImagePixels read_pixels(Display *dpy, Drawable d, int w, int h)
{
    XImagePixels out;
    XImage *img = XGetImage(dpy, d, 0, 0, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
    if (!img)
        return out;
    out.width = w;
    out.height = h;
    out.px.resize((size_t) w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out.px[(size_t) y * w + x] = XGetPixel(img, x, y) & 0xffffff;
    XDestroyImage(img);
    return out;
}

// A white pixmap of the screen's default depth.
inline Pixmap white_pixmap(Display *dpy, int w, int h)
{
    int screen = DefaultScreen(dpy);
    Pixmap p = XCreatePixmap(dpy, RootWindow(dpy, screen), (unsigned) w, (unsigned) h,
                             (unsigned) DefaultDepth(dpy, screen));
    GC gc = XCreateGC(dpy, p, 0, nullptr);
    XSetForeground(dpy, gc, WhitePixel(dpy, screen));
    XFillRectangle(dpy, p, gc, 0, 0, (unsigned) w, (unsigned) h);
    XFreeGC(dpy, gc);
    return p;
}

// An Xvfb of the test's own on a free display number, stopped with the
// object.  options are extra server arguments ("-extension RENDER").
class PrivateXServer {
public:
    explicit PrivateXServer(std::vector<std::string> options)
    {
        for (int n = 150 + getpid() % 100, tries = 0; tries < 40; n++, tries++) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (g_file_test(lock.c_str(), G_FILE_TEST_EXISTS))
                continue;
            if (start(n, options))
                return;
        }
    }
    ~PrivateXServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    const std::string &name() const { return name_; }
    bool running() const { return pid_ > 0; }

private:
    bool start(int number, const std::vector<std::string> &options)
    {
        std::string display = ":" + std::to_string(number);
        std::vector<std::string> args = {"Xvfb",       display,     "-screen", "0",
                                         "320x240x24", "-nolisten", "tcp"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        GPid pid = 0;
        auto flags = (GSpawnFlags) (G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                    G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
        if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr))
            return false;
        for (int i = 0; i < 100; i++) {
            if (Display *d = XOpenDisplay(display.c_str())) {
                XCloseDisplay(d);
                pid_ = pid;
                name_ = display;
                return true;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return false; // lost the number
            g_usleep(100 * 1000);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }

    GPid pid_ = 0;
    std::string name_;
};

} // namespace render_test
