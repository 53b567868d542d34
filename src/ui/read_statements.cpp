#include "ui/read_statements.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/work_area.h"
#include "expr/function_dispatch.h"
#include "expr/picture.h"
#include "interp/error_numbers.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/key_bindings.h"
#include "interp/set_options.h"
#include "interp/value.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/field_editor.h"
#include "ui/prompt_statements.h"
#include "win/grid_paint.h"
#include "win/input_queue.h"
#include "win/message_box.h"

namespace kor::ui {

namespace {

using namespace kor::interp;
namespace key = kor::win::key;

// Clause mask of @ ... GET.
constexpr int16_t kClausePicture = 0x001, kClauseValid = 0x002, kClauseError = 0x004, kClauseRange = 0x008,
                  kClauseMessage = 0x010, kClauseDisplayOnly = 0x040, kClauseWhen = 0x080,
                  kClauseValidIfChanged = 0x100;
// READ flag word.
constexpr int16_t kReadKeep = 1, kReadStartAt = 2, kReadValidateAll = 4;

constexpr int kNoMove = 255;
constexpr int kEndRead = 254;

struct GetEntry {
  int row = 0;
  int col = 0;
  uint8_t flags = 0;
  int16_t edit_attribute = 0;
  int16_t display_attribute = 0;
  int16_t third_attribute = 0;
  VariableRecord* var = nullptr;
  uint32_t record = 0;  // the record a field's area stood on at the GET
  std::string name;
  GetVariable get_var;
  std::string picture;
  kor::expr::GetLayout layout;
  bool has_message = false;
  std::string message;
  bool has_error = false;
  std::string error;
  bool has_range = false;
  double low = 0, high = 0;
  const uint16_t* valid = nullptr;
  const uint16_t* when = nullptr;
  std::string shown;  // the buffer as last drawn
};

struct ReadState {
  std::vector<GetEntry> entries;
  int first = 0;          // first entry of the READ now running
  int current = 0;        // 1-based, 0 outside READ
  int pending = kNoMove;  // the move asked for by GETNO/USERSTAT
  int user_status = 0;    // what USERSTAT keeps outside a READ
  bool active = false;
  bool running = false;    // a READ is running (perhaps nested)
  bool in_format = false;  // the format procedure is running for a READ
  bool updated = false;
  bool exit_flag = false;
  bool wrap = true;
  // The entries [span_first, span_end) of the innermost READ running.
  int span_first = 0;
  int span_end = 0;
};
ReadState g_read;

kor::expr::DateFormat current_date_format() {
  return kor::expr::DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
}

kor::expr::PictureSettings picture_settings() {
  kor::expr::PictureSettings s;
  s.set_decimals = set_value(kSetDecimals);
  s.trim_zeros = set_value(kSetTrimZeros) != 0;
  s.date_format = current_date_format();
  return s;
}

// The work area of a table field, or null for a memory variable.
kor::db::WorkArea* field_area(const VariableRecord& rec) {
  if (rec.area == kMemoryArea || !rec.field_place) return nullptr;
  return kor::db::work_area(rec.area);
}

// The record the area of a field stands on (0 for memory variables).
uint32_t field_record(const VariableRecord& rec) {
  kor::db::WorkArea* area = field_area(rec);
  return area ? area->table().record_number() : 0;
}

Value record_value(VariableRecord& rec) {
  if (kor::db::WorkArea* area = field_area(rec)) area->load_field(rec);
  Value v;
  v.kind = rec.kind;
  switch (rec.kind) {
    case kInteger:
    case kLogical: v.i = rec.v.i; break;
    case kDate: v.date = rec.v.date; break;
    case kNumeric: v.num = rec.v.num; break;
    case kCharacter:
    case kMemo: v.str = rec.text.c_str(); break;
    default: v.kind = kNoValue; break;
  }
  return v;
}

// The message line is the console's (ui/console.h: show_message,
// erase_message).

// --- drawing ---------------------------------------------------------------

std::string entry_buffer(GetEntry& e) {
  const Value v = record_value(*e.var);
  return kor::expr::get_edit_buffer(kor::expr::get_value_text(v, e.get_var, picture_settings()), e.get_var,
                                    e.layout);
}

void draw_entry(GetEntry& e, const std::string& buffer, int16_t attribute) {
  e.shown = buffer;
  std::string shown = buffer;
  shown.resize(static_cast<std::size_t>(std::max(e.layout.display_width, 0)), ' ');
  write_text(current_output_window(), e.row, e.col, shown.data(), shown.size(), attribute);
}

// --- creating a GET ----------------------------------------------------------

char delimiter(bool closing) {
  const int word = set_value(kSetDelimiterChars);
  return static_cast<char>(closing ? (word >> 8) & 0xFF : word & 0xFF);
}

HandlerResult get_statement() {
  const int16_t mask = g_clauses.flag_word;
  const uint16_t* valid = g_clauses.condition;
  const uint16_t* when = g_clauses.second_condition;
  g_clauses.condition = nullptr;
  g_clauses.second_condition = nullptr;
  if (static_cast<int>(g_read.entries.size()) >= kMaxGets) raise_error(kTooManyGets);
  // Never moved: a READ keeps its entry while a VALID or WHEN runs GETs of
  // its own.
  g_read.entries.reserve(kMaxGets);
  if (g_clauses.variable_list.empty()) raise_error(kCorruptCode);
  VariableRecord* rec = g_clauses.variable_list.front();
  while (rec->kind == kPointer && rec->target) rec = rec->target;
  const bool is_field = field_area(*rec) != nullptr;
  if (is_field) {
    // A field keeps its kind and width.
  } else if (rec->kind == kInteger) {
    const int16_t i = rec->v.i;
    rec->kind = kNumeric;
    rec->v.num = i;
    if (rec->width == 0 || rec->width > 17) rec->width = 10;
    rec->decimals = 0;
  } else if (rec->kind == kCharacter && rec->text.size() > 254) {
    rec->text.resize(254);
    rec->width = 254;
  }
  GetEntry e;
  e.var = rec;
  e.record = field_record(*rec);
  record_value(*rec);
  e.name = rec->name;
  e.get_var.kind = rec->kind;
  e.get_var.width =
      rec->kind == kCharacter && !field_area(*rec) ? static_cast<int>(rec->text.size()) : rec->width;
  e.get_var.decimals = rec->kind == kNumeric ? rec->decimals : 0;
  if (mask & kClausePicture) e.picture = g_clauses.text_a;
  if (mask & kClauseMessage) {
    e.has_message = true;
    e.message = g_clauses.text_b;
  }
  if (mask & kClauseError) {
    e.has_error = true;
    e.error = g_clauses.string ? g_clauses.string : "";
  }
  if (mask & kClauseRange) {
    e.has_range = true;
    e.low = g_clauses.number;
    e.high = g_clauses.second_number;
  }
  if (mask & kClauseValid) e.valid = valid;
  if (mask & kClauseWhen) e.when = when;
  if (mask & kClauseDisplayOnly) e.flags |= kor::expr::kGetDisplayOnly;
  if (mask & kClauseValidIfChanged) e.flags |= kor::expr::kGetValidIfChanged;
  e.edit_attribute = active_get_attribute();
  e.display_attribute = enhanced_attribute();
  e.third_attribute = saved_enhanced_attribute();

  TextWindow& w = current_output_window();
  e.row = w.cursor_row;
  e.col = w.cursor_col;
  const bool delimiters = set_value(kSetDelimiters) != 0;
  if (delimiters) {
    const char open = delimiter(false);
    write_text(w, e.row, e.col, &open, 1, say_attribute());
    ++e.col;
  }
  e.layout = kor::expr::get_layout(e.get_var, e.picture, picture_settings());
  const std::string buffer = entry_buffer(e);
  if (e.layout.display_width <= 0) e.layout.display_width = static_cast<int>(buffer.size());
  const int last_col = w.horizontal_offset + w.visible_cols;
  if (e.col + e.layout.display_width > last_col && e.col < last_col) {
    e.layout.flags |= kor::expr::kGetScrolling;
    e.layout.display_width = last_col - e.col;
  }
  e.flags |= e.layout.flags;
  draw_entry(e, buffer, e.display_attribute);
  int end = e.col + e.layout.display_width;
  if (delimiters) {
    const char close = delimiter(true);
    write_text(w, e.row, end, &close, 1, say_attribute());
    ++end;
  }
  set_cursor(w, e.row, end);
  g_read.entries.push_back(std::move(e));
  return kHandlerNext;
}

// --- READ ------------------------------------------------------------------

bool evaluate_logical(const uint16_t* block) {
  const Value* v = evaluate_expression(block, true);
  if (!v || v->kind != kLogical) raise_error(kNotALogical);
  return v->i != 0;
}

// RANGE, then VALID (with flag 0x04 only after a change).
bool entry_valid(GetEntry& e, bool changed) {
  if (e.has_range) {
    const Value v = record_value(*e.var);
    if (v.kind != kNumeric && v.kind != kInteger) raise_error(kRangeNotNumeric);
    const double x = v.kind == kNumeric ? v.num : v.i;
    if (x < e.low || x > e.high) {
      beep();
      return false;
    }
    return true;
  }
  if (!e.valid) return true;
  if ((e.flags & kor::expr::kGetValidIfChanged) && !changed) return true;
  return evaluate_logical(e.valid);
}

// While a field is edited (frame flag on, delimiters off) a black frame
// lies 2 pixels around its cells; it goes when the edit ends, however it
// ends, and the window shows its background there again.
class FieldFrame {
 public:
  explicit FieldFrame(const GetEntry& e) {
    if (!set_value(kSetGetFrame) || set_value(kSetDelimiters)) return;
    TextWindow& w = current_output_window();
    kor::win::ScreenObject o;
    o.kind = kor::win::kObjectFieldFrame;
    o.attribute = 0;  // black
    const int x = e.col * w.char_width + kor::win::kGridMargin;
    const int y = e.row * w.line_height + kor::win::kGridMargin;
    o.left = static_cast<int16_t>(x - 2);
    o.top = static_cast<int16_t>(y - 2);
    o.right = static_cast<int16_t>(x + std::max(e.layout.display_width, 0) * w.char_width + 2);
    o.bottom = static_cast<int16_t>(y + w.line_height + 2);
    w.objects.push_back(o);
    frame_ = o;
    drawn_ = true;
  }
  // Only this frame goes: a READ run by a key procedure while the field is
  // edited leaves the outer field's frame standing.
  ~FieldFrame() {
    if (!drawn_) return;
    std::vector<kor::win::ScreenObject>& objects = current_output_window().objects;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      if (it->kind == kor::win::kObjectFieldFrame && it->left == frame_.left && it->top == frame_.top &&
          it->right == frame_.right && it->bottom == frame_.bottom) {
        objects.erase(std::next(it).base());
        return;
      }
    }
  }
  FieldFrame(const FieldFrame&) = delete;
  FieldFrame& operator=(const FieldFrame&) = delete;

 private:
  bool drawn_ = false;
  kor::win::ScreenObject frame_;
};

// Edits entry e; returns whether its variable changed.  The exit key is the
// last key.
bool edit_entry(GetEntry& e) {
  const FieldFrame frame(e);
  std::string buffer = entry_buffer(e);
  const std::string prepared = buffer;
  for (;;) {
    const std::string finished = edit_field_on_console(e.row, e.col, e.get_var, e.layout, buffer,
                                                       e.edit_attribute, e.display_attribute);
    if (g_field_edit.abandoned) return false;
    e.shown = finished;
    // A buffer left as it was prepared stores nothing (a number too wide
    // for its template shows asterisks, which are no value).
    if (finished == prepared) return false;
    const FieldValue value = field_value(e.get_var, e.layout, finished, current_date_format());
    if (value.error) {
      // Edited again from what was typed.
      beep();
      buffer = finished;
      continue;
    }
    const Value current = record_value(*e.var);
    if (!value.stored || !field_differs(value, current)) return false;
    // A field is stored only into the record its GET was made on.
    if (field_area(*e.var) && field_record(*e.var) != e.record) return false;
    if (const int error = assign_value(*e.var, as_value(value))) raise_error(error);
    return true;
  }
}

constexpr const char* kInvalidEntryText = "Invalid Entry";
constexpr const char* kInvalidEntryCaption = "Please Re-Enter";

// The first entry of [first, end) that fails its RANGE or VALID counted as
// unchanged, or -1.  Display-only entries are never entered and are not
// asked.
int first_invalid_entry(int first, int end) {
  for (int i = first; i < end; ++i) {
    GetEntry& e = g_read.entries[static_cast<std::size_t>(i)];
    if (e.flags & (kor::expr::kGetDisplayOnly | kor::expr::kGetControl)) continue;
    g_read.current = i + 1;
    if (!entry_valid(e, false)) return i;
  }
  return -1;
}

bool is_up_key(int k) {
  return k == key::kUp || k == key::kShiftTab;
}

// The entries a click can land on while a READ runs: its own; a nested
// READ's for as long as it runs.
class ReadSpan {
 public:
  ReadSpan(int first, int end) : first_(g_read.span_first), end_(g_read.span_end) {
    g_read.span_first = first;
    g_read.span_end = end;
  }
  ~ReadSpan() {
    g_read.span_first = first_;
    g_read.span_end = end_;
  }
  ReadSpan(const ReadSpan&) = delete;
  ReadSpan& operator=(const ReadSpan&) = delete;

 private:
  int first_, end_;
};

void run_read(int16_t flags, int start) {
  ReadState& r = g_read;
  r.updated = false;
  const int first = r.first;
  const int end = static_cast<int>(r.entries.size());
  r.first = end;
  const ReadSpan span(first, end);
  int n = first;
  if ((flags & kReadStartAt) && start >= 1) n = first + start - 1;
  int direction = 1;
  r.pending = kNoMove;
  bool edited_any = false;
  bool changed_any = false;
  bool again = false;  // entering the field again after a failed validation
  int skipped = 0;     // entries passed over in a row without an edit
  int last_key = 0;
  int last_event = 0;    // the event that ended the last edit, 0 for a key
  bool resumed = false;  // the READ went on after the final validation
  // The READ's passes: another one follows when the final validation finds
  // an entry to edit again.
  for (;;) {
    for (;;) {
      if (first >= end) break;
      if (n >= end) {
        if (!r.wrap) break;
        n = first;
      } else if (n < first) {
        if (!r.wrap) break;
        n = end - 1;
      }
      if (skipped > end - first) break;  // no entry can be entered
      GetEntry& e = r.entries[static_cast<std::size_t>(n)];
      if (e.flags & kor::expr::kGetDisplayOnly) {
        ++skipped;
        n += direction;
        if (n >= end && (!edited_any || last_key == key::kEnter)) break;
        continue;
      }
      r.current = n + 1;
      bool enter = true;
      if (e.when) {
        r.active = true;
        const bool allowed = evaluate_logical(e.when);
        r.active = false;
        if (!allowed) {
          enter = false;
          if (!is_up_key(last_key)) last_key = key::kEnter;
          last_event = 0;
          ++skipped;
        }
      }
      if (enter) {
        skipped = 0;
        if (e.has_message && !again) show_message(e.message, say_attribute());
        again = false;
        r.active = true;
        const bool changed = edit_entry(e);
        r.active = false;
        edited_any = true;
        last_key = g_field_edit.last_key;
        last_event = g_field_edit.end_event;
        if (changed) changed_any = true;
        if (!changed && last_key == key::kEsc) break;
        // A close request or cancelled printing leaves without validation.
        const bool validate = last_event != event::kClose && last_event != event::kPrintCancelled;
        if (validate && !entry_valid(e, changed)) {
          if (e.has_error) show_message(e.error, enhanced_attribute());
          again = true;
          continue;  // edited again
        }
        if (e.has_message || e.has_error) erase_message();
      }
      // An event that ended the edit: a click on a GET of this READ moves
      // there (whatever move was pending); any other event ends the READ.
      if (last_event == event::kGetClick) {
        const int target = g_events.clicked_get - 1;
        if (target < first || target >= end) break;
        r.pending = kNoMove;
        n = target;
        continue;
      }
      if (last_event != 0) break;
      // Navigation by the key.
      if (r.pending != kNoMove) {
        const int move = r.pending;
        r.pending = kNoMove;
        if (move == kEndRead) break;
        n += move;
        continue;
      }
      if (last_key == key::kEnter) {
        if (n == end - 1) break;
        direction = 1;
        ++n;
      } else if (last_key == key::kTab || last_key == key::kDown) {
        if (r.exit_flag) break;
        direction = 1;
        ++n;
      } else if (is_up_key(last_key)) {
        if (r.exit_flag) break;
        direction = -1;
        --n;
      } else if (last_key == key::kHome) {
        direction = 1;
        n = first;
      } else if (last_key == key::kEnd) {
        direction = -1;
        n = end - 1;
      } else {
        break;
      }
    }
    if (!edited_any && first < end) {
      wait_for_key_event();
      g_field_edit.last_key = g_events.last_key;
    }
    // With the validate-all flag the READ ends only when every entry passes,
    // each counted as unchanged; an Esc or a control's event ends it as it
    // is.  A pass resumed on an entry that could not be entered again (WHEN)
    // ends the READ, or it would ask for ever.
    if (!(flags & kReadValidateAll) || last_key == key::kEsc || last_event == event::kControl ||
        first >= end || (resumed && !edited_any))
      break;
    const int invalid = first_invalid_entry(first, end);
    if (invalid < 0) break;
    const GetEntry& bad = r.entries[static_cast<std::size_t>(invalid)];
    kor::win::message_box(bad.has_error ? bad.error : std::string(kInvalidEntryText), kInvalidEntryCaption,
                          kor::win::kMbOk | kor::win::kMbIconExclamation);
    n = invalid;
    direction = 1;
    r.pending = kNoMove;
    edited_any = false;
    skipped = 0;
    again = false;
    resumed = true;
  }
  r.first = first;
  if (changed_any) r.updated = true;
}

HandlerResult read_statement() {
  ReadState& r = g_read;
  const int16_t flags = g_clauses.flag_word;
  const int start = g_clauses.second_word;
  // A READ inside the format procedure returns at once: the READ that ran
  // the procedure reads its GETs.
  if (r.in_format) return kHandlerNext;
  if (r.entries.empty() && g_bindings.format && !r.running) {
    r.in_format = true;
    try {
      run_procedure_nested(g_bindings.format);
    } catch (...) {
      r.in_format = false;
      throw;
    }
    r.in_format = false;
  }
  if (r.entries.empty() || r.first >= static_cast<int>(r.entries.size())) {
    r.updated = false;
    return kHandlerNext;
  }
  const bool outer = !r.running;
  r.running = true;
  const int saved_current = r.current;
  try {
    run_read(flags, start);
  } catch (...) {
    r.active = false;
    if (outer) r.running = false;
    throw;
  }
  if (outer) r.running = false;
  if (!(flags & kReadKeep)) {
    if (outer) {
      release_get_list();
    } else {
      r.entries.resize(static_cast<std::size_t>(r.first));
      r.current = saved_current;
    }
  }
  return kHandlerNext;
}

HandlerResult clear_gets_statement() {
  release_get_list();
  return kHandlerNext;
}

// SET DELIMITERS TO [text]: flag word 2 with the text in text buffer A.
HandlerResult set_delimiters_statement() {
  if (g_clauses.flag_word == 2) {
    const std::size_t len = std::strlen(g_clauses.text_a);
    if (len == 0) return kHandlerNext;
    const unsigned char open = static_cast<unsigned char>(g_clauses.text_a[0]);
    const unsigned char close =
        static_cast<unsigned char>(len > 1 ? g_clauses.text_a[1] : g_clauses.text_a[0]);
    g_set.value[kSetDelimiterChars] = static_cast<int16_t>(open | (close << 8));
  } else {
    g_set.value[kSetDelimiterChars] = static_cast<int16_t>(':' | (':' << 8));
  }
  return kHandlerNext;
}

// --- functions -------------------------------------------------------------

constexpr int kFnGetvar = 31, kFnReadvar = 51, kFnUpdated = 107, kFnUserstat = 139, kFnGetno = 140,
              kFnReadexit = 231, kFnReadins = 232;

void push_name(const std::string& name) {
  char* out = new_string_temp();
  const std::size_t n = std::min<std::size_t>(name.size(), kMaxText);
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
  push_string(out);
}

void fn_readvar() {
  const int n = g_read.current;
  push_name(n >= 1 && n <= static_cast<int>(g_read.entries.size()) ? g_read.entries[n - 1].name : "");
}

void fn_getvar() {
  const int n = pop_integer();
  push_name(n >= 1 && n <= static_cast<int>(g_read.entries.size()) ? g_read.entries[n - 1].name : "");
}

void fn_getno() {
  const int count = pop_integer();
  const int current = g_read.current;
  if (count >= 1) {
    const int n = pop_integer();
    const int entries = static_cast<int>(g_read.entries.size());
    if (n == 0)
      g_read.pending = 0;
    else if (n >= g_read.first && n <= entries)
      g_read.pending = n - current;
    else
      g_read.pending = kEndRead;
  }
  push_number(current);
}

// Inside a READ (its WHEN, VALID and key procedures) USERSTAT is the pending
// move; outside one it is a 16-bit status of the program's own, 0 at start,
// which a READ leaves as it was.
void fn_userstat() {
  const int count = pop_integer();
  int& slot = g_read.running ? g_read.pending : g_read.user_status;
  const int before = slot;
  if (count >= 1) {
    const int n = pop_integer();
    slot = g_read.running ? n : static_cast<int16_t>(n);
  }
  push_number(before);
}

void fn_readexit() {
  const int count = pop_integer();
  const bool before = g_read.exit_flag;
  if (count >= 1) {
    const Value v = pop_raw();
    if (v.kind != kLogical) raise_error(kNotALogical);
    g_read.exit_flag = v.i != 0;
  }
  push_number(before ? 1 : 0);
}

void fn_readins() {
  const int count = pop_integer();
  const bool before = g_field_edit.insert_mode;
  if (count >= 1) {
    const Value v = pop_raw();
    if (v.kind != kLogical) raise_error(kNotALogical);
    g_field_edit.insert_mode = v.i != 0;
  }
  push_logical(before);
}

void fn_updated() {
  const int count = pop_integer();
  if (count >= 1) {
    // The changed-record flag of work area n (1 to 26; any other number
    // the current one).
    const int n = pop_integer();
    const int slot = n >= 1 && n <= 26 ? n - 1 : g_clauses.selected_area;
    kor::db::WorkArea* area = kor::db::work_area(slot);
    push_logical(area && area->table().record_changed());
    return;
  }
  push_logical(g_read.updated);
}

}  // namespace

bool read_active() {
  return g_read.active;
}

int read_get_at(int row, int col) {
  const ReadState& r = g_read;
  if (!r.running) return 0;
  const int end = std::min(r.span_end, static_cast<int>(r.entries.size()));
  for (int i = std::max(r.span_first, 0); i < end; ++i) {
    const GetEntry& e = r.entries[static_cast<std::size_t>(i)];
    if (row == e.row && col >= e.col && col < e.col + std::max(e.layout.display_width, 0)) return i + 1;
  }
  return 0;
}

void release_get_list() {
  ReadState& r = g_read;
  const bool redraw = std::any_of(r.entries.begin(), r.entries.end(),
                                  [](const GetEntry& e) { return e.display_attribute != e.third_attribute; });
  if (redraw)
    for (GetEntry& e : r.entries)
      if (!(e.flags & (kor::expr::kGetDisplayOnly | kor::expr::kGetControl)))
        draw_entry(e, e.shown, e.third_attribute);
  erase_message();
  r.entries.clear();
  r.first = 0;
  r.current = 0;
}

void reset_read_state() {
  g_read = ReadState{};
}

void register_read_statements() {
  set_statement_handler(op::kGet, get_statement);
  set_statement_handler(op::kRead, read_statement);
  set_statement_handler(op::kClearGets, clear_gets_statement);
  set_statement_handler(op::kSetDelimiters, set_delimiters_statement);
}

void register_read_functions() {
  kor::expr::set_function_body(kFnReadvar, fn_readvar);
  kor::expr::set_function_body(kFnGetvar, fn_getvar);
  kor::expr::set_function_body(kFnGetno, fn_getno);
  kor::expr::set_function_body(kFnUserstat, fn_userstat);
  kor::expr::set_function_body(kFnReadexit, fn_readexit);
  kor::expr::set_function_body(kFnReadins, fn_readins);
  kor::expr::set_function_body(kFnUpdated, fn_updated);
}

}  // namespace kor::ui
