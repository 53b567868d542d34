// The statements and functions that work on the indexes of a work area:
// opening and numbering indexes, SET ORDER, SEEK and FIND, INDEX ON,
// REINDEX, SORT, PACK and ZAP, and SEEK().
#pragma once

namespace kor::db {

class AreaIndexes;
class WorkArea;

// The indexes of an area, made (and attached to its table) on first use.
AreaIndexes& indexes_of(WorkArea& area);
// The indexes of an area when it has any attached; null otherwise.
AreaIndexes* attached_indexes(WorkArea& area);

// Installs the handlers into the statement table and SEEK() into the
// function table.
void register_index_statements();

}  // namespace kor::db
