// Building a whole NDX index at once from its entries in sorted order (INDEX
// ON, REINDEX): the leaves are written from page 1 on, each as full as a page
// takes (the last one the rest); the levels above are built from the pages
// of the level below until one page, the root, remains.  An inner page takes
// up to keys-per-page children as keyed entries and one more in its extra
// last pointer; when the children left for a level would not fill a second
// page, they are divided evenly over the last two pages.  The key of every
// inner entry is the largest key of its child's subtree, its record number 0.
// The root is the last page written; the next free page is one more.
//
// Each level keeps only the page it is filling, so memory stays a few pages
// however many keys there are.
#pragma once
#include <cstdint>
#include <functional>

#include "db/ndx_tree.h"
#include "db/sort_engine.h"

namespace kor::db {

// The sort entry of an index: child page 0, record number, key (an index
// entry), ordered by the index's key type and case flag.
SortLayout ndx_sort_layout(const NdxIndex& index);

struct NdxBuildOptions {
  // Keep only the first record of every key (the entries are in record
  // order within a key, so the first is the smallest record number).
  bool unique = false;
  // Called after each leaf page with the number of keys written so far.
  std::function<void(uint64_t)> progress;
};

// Writes the tree of the sorted entries into the (new, empty) index file:
// 0 or the error number.
int build_ndx(NdxIndex& index, SortEngine& sorted, const NdxBuildOptions& options = {});

}  // namespace kor::db
