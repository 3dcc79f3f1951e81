// SPDX-License-Identifier: MIT
// Loading libhyphen dictionaries (dictionary-tables.cc), with the tables
// libhyphen builds from a large one kept in a file for the next process.
#pragma once

#include <hyphen.h>

#include <memory>
#include <string>

namespace velto {

// Dictionaries of at least this many states are worth keeping: libhyphen
// takes seconds to build the German one from its patterns.
constexpr int kKeptTablesStates = 65536;

// The dictionary at path.  When tables_dir is not empty, the dictionary's
// tables are read from the file libhyphen's were kept in there, if that
// was written from the same dictionary file and reads back whole;
// otherwise libhyphen loads the dictionary and, when it has min_states
// states or more, its tables are written there for the next time.
// from_tables (may be NULL) tells which way it came.  NULL when the
// dictionary cannot be loaded.
std::shared_ptr<HyphenDict> load_hyphen_dictionary(const std::string &path,
                                                   const std::string &tables_dir, int min_states,
                                                   bool *from_tables = nullptr);

// Where this process keeps dictionary tables: velto/hyphen in the user's
// cache directory.
std::string hyphen_tables_dir();

} // namespace velto
