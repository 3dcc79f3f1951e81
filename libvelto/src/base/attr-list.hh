// SPDX-License-Identifier: MIT
// The attribute list behind VeltoAttrList, shared by the files that
// build, edit and walk it.
#pragma once

#include <velto/velto.h>

#include <vector>

struct _VeltoAttrList {
    int ref_count = 1;
    // Sorted by start_index; among equal starts in insertion order.  Where
    // attributes of a type overlap, the later one in this order wins.
    std::vector<VeltoAttribute *> attrs; // owned
    // Counts the changes of attrs, so that a walk that calls out (the
    // filter) sees whether the callee changed the list.
    guint64 serial = 0;

    _VeltoAttrList() = default;
    _VeltoAttrList(const _VeltoAttrList &) = delete;
    _VeltoAttrList &operator=(const _VeltoAttrList &) = delete;
    ~_VeltoAttrList()
    {
        for (VeltoAttribute *a : attrs)
            velto_attribute_destroy(a);
    }
};
