// An open NDX index: the B-tree of ndx_layout.h, searched, stepped through
// and kept up to date key by key.
//
// The index keeps the path of pages from the root to the current key, one
// level per page (at most 32), each with its page buffer and a dirty flag.
// Searches and steps reuse the pages a level already holds; a dirty page is
// written back when its level needs another page, after every insert or
// delete, and when the index is closed.  Header bytes 0..7 (root and next
// free page) are rewritten whenever they differ from what was last written.
//
// Position: after a search, first/last key or a step the index stands on a
// key (record() and key() tell which), at its end (past the last key) or at
// its start (before the first).  Stepping forward from the start or back
// from the end begins again at the first or last key.  After an insert the
// index stands on the new key; after a delete it stands nowhere, and the
// next step forward or back begins at the first or last key.
//
// Results are the engine's error numbers (0 for success):
//   31 a page cannot be reached; the record's key is not in the index
//   39 end of the index (after the last key)     40 start (before the first)
//   62 the header cannot be written              80 a key type other than 0 or 1
//   85 not found, or the index is empty
//   92 a key text that is empty or too long; a damaged header or page (an
//      inner entry without a child page, a count beyond the page, a cycle of
//      pages, a path deeper than 32 levels)
//   101 the key to delete is missing; the file cannot be closed
//   104 a key for record number 0
//   and the numbers of index_io.h for failed file operations.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/index_io.h"
#include "db/ndx_layout.h"

namespace kor::db {

// A key as the caller computed it: the text of a character key, the value of
// a numeric key (a date as its julian day number).  Which one counts is the
// index's key type.
struct NdxKey {
  std::string_view text;
  double number = 0;
  static NdxKey of_text(std::string_view t) { return NdxKey{t, 0}; }
  static NdxKey of_number(double d) { return NdxKey{{}, d}; }
};

struct NdxCreateOptions {
  NdxKeyType key_type = NdxKeyType::Character;
  int key_length = 0;  // character keys: the length of the key text (rounded up to even)
  bool unique = false;
  bool ignore_case = false;
  std::string key_text;  // the key expression, 1 to 127 characters
  std::string for_text;  // the FOR condition, empty for none
};

enum class NdxPosition : uint8_t { None, OnKey, AtEnd, AtStart };

class NdxIndex {
 public:
  // Opens an existing index file (".NDX" is added to a name without an
  // extension): the index, or null with error set.
  static std::unique_ptr<NdxIndex> open(std::string_view dos_name, bool read_only, int& error);
  // Creates (or replaces) an index file holding no keys.
  static std::unique_ptr<NdxIndex> create(std::string_view dos_name, const NdxCreateOptions& options,
                                          int& error);
  ~NdxIndex();
  NdxIndex(const NdxIndex&) = delete;
  NdxIndex& operator=(const NdxIndex&) = delete;

  // Writes back what is dirty and closes the file: 0, or the first error.
  int close();
  // Writes back what is dirty, then forgets every page held and reads the
  // header again: what another process wrote into the file is seen from
  // now on.  The index then stands nowhere.  0 or the error number.
  int reload();

  bool read_only() const { return read_only_; }
  NdxKeyType key_type() const { return key_type_; }
  int key_length() const { return key_length_; }
  int entry_size() const { return entry_size_; }
  int keys_per_page() const { return keys_per_page_; }
  bool unique() const { return unique_; }
  bool ignore_case() const { return ignore_case_; }
  const std::string& key_text() const { return key_text_; }
  const std::string& for_text() const { return for_text_; }
  bool has_for() const { return has_for_; }
  uint32_t root_page() const { return root_; }
  uint32_t next_free_page() const { return next_free_; }

  // Search from the root: 0 found (the key, or for character keys a key
  // beginning with the text); 85 not found, standing on the first greater
  // key, or with record() 0 at the end when every key is smaller.
  int search(const NdxKey& key);
  // 0 standing on the key; 85 for an empty index.
  int first_key();
  int last_key();
  // 0 standing on the key, 39 past the last key, 40 before the first.
  int next_key();
  int prev_key();
  // Searches for the key and steps forward until the record number
  // matches: 0 standing on that entry, or 31 at the end.
  int position_on_record(const NdxKey& key, uint32_t record);

  // Inserts a key after the equal keys already present.  In a unique index
  // an equal key is not inserted, nor is an equal key with the same record
  // number among the equal keys of the leaf page it would go into (inserted
  // is then false, the result still 0).
  int insert_key(const NdxKey& key, uint32_t record, bool* inserted = nullptr);
  // Removes the entry with this key and record number: 0, or 101 when there
  // is none.
  int delete_key(const NdxKey& key, uint32_t record);
  // Delete, then insert.  A missing old key still lets the new one in; the
  // result is then 101.
  int replace_key(const NdxKey& old_key, const NdxKey& new_key, uint32_t record);

  NdxPosition position() const { return position_; }
  // The record number at the current position (0 unless standing on a key).
  uint32_t record() const { return position_ == NdxPosition::OnKey ? record_ : 0; }
  // The current key's bytes (key-length bytes) and, for numeric keys, value.
  std::string_view key() const { return std::string_view(current_key_, size_t(key_length_)); }
  double number() const;

  // For the bulk builder: the page file, and afterwards the tree it wrote.
  IndexPageFile& page_file() { return file_; }
  int adopt_tree(uint32_t root, uint32_t next_free);

 private:
  static constexpr int kBufferSize = kNdxPageSize + kNdxMaxKeyLength + 9;
  struct Level {
    uint32_t page = 0;
    int pos = 0;  // entry position in the page
    bool loaded = false;
    bool dirty = false;
    // A page and room for one entry more than fits on disk: the extra last
    // pointer of a full inner page only keeps its child there.
    alignas(8) uint8_t buf[kBufferSize];
  };
  enum class Bound { First, After };  // first key >= the search key, or > it

  NdxIndex() = default;
  int read_header();
  uint8_t* entry(uint8_t* buf, int i) const { return buf + 4 + i * entry_size_; }
  NdxEntryRef ref(Level& lv, int i) const { return NdxEntryRef{entry(lv.buf, i)}; }
  static int count(const Level& lv) { return lv.buf[0]; }
  static void set_count(Level& lv, int n) { ndx_store32(lv.buf, uint32_t(n)); }
  static bool is_inner(const Level& lv) { return ndx_load32(lv.buf + 4) != 0; }
  int compare(const uint8_t* stored, const uint8_t* key, size_t length) const;
  size_t make_full_key(const NdxKey& key, uint8_t* out) const;
  size_t make_search_key(const NdxKey& key, uint8_t* out) const;

  int load(int level, uint32_t page);
  int write_level(Level& lv);
  void forget_page(uint32_t page, const Level* keep);
  void forget_path();
  int descend(const uint8_t* key, size_t length, Bound bound);
  int descend_edge(int level, uint32_t page, bool first);
  int find_entry(const NdxKey& key, uint32_t record, bool equal_keys_only);
  int settle_forward();
  int settle_backward();
  int count_step();
  void stand_on_leaf();
  int insert_entry(int level, int pos, const uint8_t* new_entry, int track);
  int remove_leaf_entry(int level, int pos);
  int unlink_page(int level);
  void carry_up(int level, const uint8_t* key);
  int reset_empty();
  int flush();
  int allocate_page(uint32_t& page);

  IndexPageFile file_;
  bool read_only_ = false;
  NdxKeyType key_type_ = NdxKeyType::Character;
  int key_length_ = 0;
  int entry_size_ = 0;
  int keys_per_page_ = 0;
  bool unique_ = false;
  bool ignore_case_ = false;
  bool has_for_ = false;
  std::string key_text_;
  std::string for_text_;
  uint32_t root_ = 1;
  uint32_t next_free_ = 2;
  uint32_t written_root_ = 1;
  uint32_t written_next_free_ = 2;

  Level path_[kNdxMaxDepth];
  int depth_ = 0;  // levels of the path in use; the leaf is depth_ - 1
  int used_ = 0;   // levels that may hold a page: every loaded level lies below it
  NdxPosition position_ = NdxPosition::None;
  uint32_t record_ = 0;
  char current_key_[kNdxMaxKeyLength + 1] = {};
  uint64_t steps_ = 0;  // steps since the last search; more than keys fit means a damaged tree
};

}  // namespace kor::db
