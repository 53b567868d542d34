// Variable records and the memory-variable area.
//
// The same record describes table fields, memory variables and array
// elements.  Its first 44 bytes are also a variable row of the memory file
// (see memory_file.cpp), where the layout is written out field by field.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/value.h"

namespace kor::interp {

struct SymbolEntry;

inline constexpr uint8_t kFlagChanged = 0x02;
inline constexpr uint8_t kFlagPublic = 0x04;
inline constexpr uint8_t kArrayElementMark = '3';
inline constexpr int kMemoryArea = 12;
inline constexpr int kMaxArrayElements = 1291;

struct VariableRecord {
  char name[11] = {};          // NUL-terminated, at most 10 characters, upper case
  uint8_t kind = kNoValue;     // 5..13, 16; 255 no value yet
  uint16_t width = 0;          // 17 numbers, 1 Logical, 8 Date, text length; Array rows
  uint8_t decimals = 0;        // Numeric decimals; Array columns (0 = one dimension)
  uint8_t flags = 0;           // kFlagPublic, kFlagChanged
  uint8_t balance = 0;         // kArrayElementMark for array elements
  uint8_t area = kMemoryArea;  // work-area slot
  int16_t owner = -1;          // owning symbol index, -1 none
  bool in_use = false;         // false for a released hole
  union {
    int16_t i;
    int32_t date;
    double num;
  } v{};
  std::string text;                            // Character text
  std::vector<uint16_t> block;                 // Expression: word 10, length, items, 0xFFFE
  std::unique_ptr<VariableRecord[]> elements;  // Array elements
  VariableRecord* target = nullptr;            // Pointer
  char* field_place = nullptr;                 // table fields: place in the record buffer
  void* memo = nullptr;                        // loaded memo text or picture
  std::vector<int>* index_list = nullptr;      // memory area: the name-index entry listing it

  int element_count() const { return decimals ? width * decimals : width; }
  void clear_value() {
    v.num = 0;
    text.clear();
    block.clear();
    if (elements) elements.reset();
    target = nullptr;
  }
  // Back to an unused record, keeping the capacity of its text storage.
  void reset() {
    clear_value();
    std::memset(name, 0, sizeof name);
    kind = kNoValue;
    width = 0;
    decimals = 0;
    flags = 0;
    balance = 0;
    area = kMemoryArea;
    owner = -1;
    in_use = false;
    field_place = nullptr;
    memo = nullptr;
    index_list = nullptr;
  }
};

// The memory-variable area (work area 13): a stack of MEMVAR records with
// released holes, and a name index returning the newest record of a name.
class MemoryArea {
 public:
  void reset(int capacity);
  int capacity() const { return static_cast<int>(records_.size()); }
  int count() const { return count_; }
  VariableRecord& record(int i) { return records_[i]; }
  // Newest record in use with that name (upper case, at most 10 chars).
  VariableRecord* find(const char* name);
  // A new record at the top; squeezes holes when full (error 114 if none).
  // hint: where a program symbol keeps the name-index entry of its name, so
  // that creating the same name again needs no lookup.
  // key: the name already cut and in upper case, NUL padded to 11 bytes.
  VariableRecord* create(const char* name, int16_t owner, std::vector<int>** hint = nullptr,
                         const char* key = nullptr);
  bool has_room() const { return count_ < static_cast<int>(records_.size()); }
  // create() for a name already kept as a key, whose name-index entry is
  // known, when has_room().
  VariableRecord* create_top(const char* key, int16_t owner, std::vector<int>& list);
  void release(VariableRecord* rec);
  // Releases records above mark (mode 2 LIKE, 3 EXCEPT the pattern).
  void release_above_mark(int mark, int mode, const char* pattern, bool include_public);
  // release_above_mark(mark, 1, nullptr, false): what a routine's return
  // gives back, the private records at the top taken in one tight loop.
  void release_frame_variables(int mark);
  void trim_top();
  int index_of(const VariableRecord* rec) const { return static_cast<int>(rec - records_.data()); }
  bool owns(const VariableRecord* rec) const {
    return rec >= records_.data() && rec < records_.data() + records_.size();
  }

 private:
  void squeeze();
  // Forgets the symbol cache of the record a name found until a newer one of
  // that name hides it.
  void hide_named(const std::vector<int>& list);
  void index_insert(int i, std::vector<int>** hint = nullptr);
  void index_remove(int i);
  std::vector<VariableRecord> records_;
  int count_ = 0;
  // Name index: a fixed-size key (the 10 characters and their NUL), hashed
  // without building a string.
  struct NameKey {
    char text[11] = {};
    explicit NameKey(const char* name);
    bool operator==(const NameKey& o) const;
  };
  struct NameKeyHash {
    size_t operator()(const NameKey& k) const;
  };
  std::unordered_map<NameKey, std::vector<int>, NameKeyHash> index_;
};
[[gnu::always_inline]] inline VariableRecord* MemoryArea::create_top(const char* key, int16_t owner,
                                                                     std::vector<int>& list) {
  const int i = count_;
  VariableRecord& r = records_[i];
  count_ = i + 1;
  r.clear_value();
  std::memcpy(r.name, key, sizeof r.name);
  r.kind = kNoValue;
  r.width = 0;
  r.decimals = 0;
  r.flags = 0x03;
  r.balance = 0;
  r.area = kMemoryArea;
  r.owner = owner;
  r.in_use = true;
  r.field_place = nullptr;
  r.memo = nullptr;
  r.index_list = &list;
  if (list.empty()) {
    list.push_back(i);
    return &r;
  }
  hide_named(list);
  if (list.back() < i) {
    list.push_back(i);
    return &r;
  }
  auto pos = list.end();
  while (pos != list.begin() && *(pos - 1) > i) --pos;
  list.insert(pos, i);
  return &r;
}

extern MemoryArea g_memory;

// Copies a name as variables keep it: at most 10 characters, upper case
// (only a-z change case).
void copy_name(char* dst, const char* src);

// Resolution of program symbols and names.
VariableRecord* resolve_symbol(SymbolEntry& row, int symbol_index);
VariableRecord* resolve_name(const char* text);  // the item-2 form, "A->NAME" included
VariableRecord* create_memory_variable(SymbolEntry* row, int symbol_index, const char* name);
void release_memory_variable(VariableRecord* rec);
// Clears every symbol cache that points at rec (or all when rec is null).
void forget_cached_record(const VariableRecord* rec);

// Table fields keep their values in the record buffer of their work area;
// the database installs how they are decoded before a read and stored by an
// assignment (without it a field cannot be read or assigned).
struct FieldAccess {
  void (*load)(VariableRecord& field);                      // decode into the record
  int (*store)(VariableRecord& field, const Value& value);  // 0 or the error number
};
void set_field_access(const FieldAccess* access);

// Stores a value into a record; 0, or 74/99 for a table field mismatch.
int assign_value(VariableRecord& rec, const Value& value);
// Display text of a variable's value, cut to len characters.
void variable_value_text(const VariableRecord& rec, char* out, int len);
// Pushes the value of a record (the reading rules of the variable items).
void push_record_value(VariableRecord* rec, const SymbolEntry* row, int place);
// Takes an array element by the subscripts on the stack (error 131).
VariableRecord* take_array_element(VariableRecord* array);

}  // namespace kor::interp
