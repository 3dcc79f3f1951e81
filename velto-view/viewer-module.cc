// SPDX-License-Identifier: MIT
/* velto-view: the Xft and core X backends, loaded when chosen.  They live
 * in a module of their own (with libvelto-xft, libvelto-x and Xft), so a
 * run through another backend does not load and relocate those libraries.
 * The records here stand in for the module's (which it names
 * veltoxft_module_viewer and veltox_module_viewer): the same name, id and
 * offered operations, each forwarding to the loaded record. */
#include "viewer.h"

#include <dlfcn.h>

/* The module, as a path relative to the program's own directory, and
 * where it is installed. */
#ifndef VIEWER_MODULE_RELATIVE
#define VIEWER_MODULE_RELATIVE "../lib/velto-view/velto-view-x.so"
#endif
#ifndef VIEWER_MODULE_INSTALLED
#define VIEWER_MODULE_INSTALLED VIEWER_MODULE_RELATIVE
#endif

/* The record the stand-in created; one backend runs per process. */
static const Viewer *loaded;

/* The module beside the program, else at its installed path. */
static void *open_module(void)
{
    return viewer_open_module(VIEWER_MODULE_RELATIVE, VIEWER_MODULE_INSTALLED, "the X backends");
}

/* Whether record offers the same operations as stub. */
static bool same_slots(const Viewer *stub, const Viewer *record)
{
    return !stub->write == !record->write && !stub->create_window == !record->create_window &&
           !stub->destroy_window == !record->destroy_window && !stub->display == !record->display &&
           !stub->get_option_group == !record->get_option_group &&
           !stub->output_suffix == !record->output_suffix;
}

/* The module's record symbol of the stand-in stub. */
static const Viewer *load_record(const Viewer *stub, const char *symbol)
{
    const Viewer *record = static_cast<const Viewer *>(dlsym(open_module(), symbol));
    if (!record)
        fail("The X backends module has no %s", symbol);
    if (!same_slots(stub, record))
        fail("The X backends module does not match this program (%s)", symbol);
    return record;
}

static gpointer module_create(const Viewer *stub, const char *symbol)
{
    loaded = load_record(stub, symbol);
    return loaded->create(loaded);
}

static gpointer xft_create(const Viewer *stub)
{
    return module_create(stub, "veltoxft_module_viewer");
}

static gpointer x_create(const Viewer *stub)
{
    return module_create(stub, "veltox_module_viewer");
}

static void forward_destroy(gpointer instance)
{
    loaded->destroy(instance);
}

static VeltoContext *forward_get_context(gpointer instance)
{
    return loaded->get_context(instance);
}

static gpointer forward_create_surface(gpointer instance, int width, int height)
{
    return loaded->create_surface(instance, width, height);
}

static void forward_destroy_surface(gpointer instance, gpointer surface)
{
    loaded->destroy_surface(instance, surface);
}

static void forward_render(gpointer instance, gpointer surface, VeltoContext *context, int *width,
                           int *height, gpointer state)
{
    loaded->render(instance, surface, context, width, height, state);
}

static gpointer forward_create_window(gpointer instance, const char *title, int width, int height)
{
    return loaded->create_window(instance, title, width, height);
}

static void forward_destroy_window(gpointer instance, gpointer window)
{
    loaded->destroy_window(instance, window);
}

static gpointer forward_display(gpointer instance, gpointer surface, gpointer window, int width,
                                int height, gpointer state)
{
    return loaded->display(instance, surface, window, width, height, state);
}

/* Both backends draw on X pixmaps, write nothing and have no options. */
extern const Viewer veltoxft_viewer = {
    .name = "VeltoXft",
    .id = "xft",
    .create = xft_create,
    .destroy = forward_destroy,
    .get_context = forward_get_context,
    .create_surface = forward_create_surface,
    .destroy_surface = forward_destroy_surface,
    .render = forward_render,
    .create_window = forward_create_window,
    .destroy_window = forward_destroy_window,
    .display = forward_display,
};

extern const Viewer veltox_viewer = {
    .name = "VeltoX",
    .id = "x",
    .create = x_create,
    .destroy = forward_destroy,
    .get_context = forward_get_context,
    .create_surface = forward_create_surface,
    .destroy_surface = forward_destroy_surface,
    .render = forward_render,
    .create_window = forward_create_window,
    .destroy_window = forward_destroy_window,
    .display = forward_display,
};
