// SPDX-License-Identifier: MIT
// Loading libhyphen dictionaries (dictionary-tables.cc), with the tables
// libhyphen builds from a large one kept in the user's private cache for
// the next process.
#pragma once

#include <hyphen.h>

#include <cstddef>
#include <memory>
#include <string>

namespace velto {

// Dictionary files of at least this many bytes are worth keeping tables
// for: libhyphen takes over a second to build the German one (1 MB of
// patterns), and a few milliseconds for each of the others (at most
// 120 KB), less than reading and checking kept tables would take.
constexpr size_t kKeptTablesBytes = 256 * 1024;

// The dictionary at path.  When cache_dir is not empty and the dictionary
// file has at least min_bytes bytes, its tables are read from
// cache_dir/velto/hyphen, if that folder is the user's own (no link, no
// one else may write there) and holds a file of the user's written from
// the same dictionary file that passes every check; otherwise libhyphen
// loads the dictionary and its tables are written there for the next
// time.  cache_dir itself may be a link.  from_tables (may be NULL) tells
// which way it came.  NULL when the dictionary cannot be loaded.
std::shared_ptr<HyphenDict> load_hyphen_dictionary(const std::string &path,
                                                   const std::string &cache_dir, size_t min_bytes,
                                                   bool *from_tables = nullptr);

// The user's cache folder, below which this process keeps dictionary
// tables (in velto/hyphen).
std::string hyphen_cache_dir();

// The tables in payload (size bytes: a kept file after its header), when
// they hold every property libhyphen's hyphenation relies on; else NULL.
// The result does not point into payload.
std::shared_ptr<HyphenDict> parse_hyphen_tables(const char *payload, size_t size);

} // namespace velto
