// SPDX-License-Identifier: MIT
// The attribute table's columns that the markup parser and itemizing
// call through.
#include "base/attribute-table.hh"

#include <gtest/gtest.h>

namespace {

TEST(AttributeTable, RowsHaveEffectsAndMarkupNamesHaveReaders)
{
    const auto rows = velto::attr_rows();
    ASSERT_GT(rows.size(), (size_t) VELTO_ATTR_HYPHENS);
    for (size_t t = VELTO_ATTR_LANGUAGE; t < rows.size(); t++) {
        const velto::AttrInfo *row = velto::attr_info((VeltoAttrType) t);
        ASSERT_EQ(row, &rows[t]) << t;
        EXPECT_EQ((size_t) row->type, t);
        EXPECT_NE(row->effect, nullptr) << t;
        for (const char *name : row->markup) {
            if (!name)
                continue;
            EXPECT_EQ(velto::attr_from_markup_name(name), row) << name;
            EXPECT_NE(row->parse, nullptr) << name;
            // The message on a bad value names what it expects.
            EXPECT_TRUE(row->expected || row->enum_type) << name;
        }
    }
    EXPECT_EQ(velto::attr_info((VeltoAttrType) -1), nullptr);
    EXPECT_EQ(velto::attr_info((VeltoAttrType) rows.size()), nullptr);
    EXPECT_EQ(velto::attr_from_markup_name("nonesuch"), nullptr);
}

} // namespace
