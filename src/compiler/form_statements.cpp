// REPORT FORM and LABEL FORM: the statements, and the report and label
// definitions that the compiler reads from their layout files and writes into
// the code (see compiler.h for where they go).
//
// Report definition (words; offsets are byte offsets from the text base,
// -1 where absent):
//   0  length of the definition in words     24 page width
//   1..4  page heading lines (texts)         26..30 lines per page, margins
//   5, 6  group, subgroup expressions        32 number of columns
//   7  group heading text                    34, 36 'Y' double spacing, summary
//   8  0                                     38 0
//   9  subgroup heading text                 40, 42 eject before, eject after
//   10 0                                     44 0
//   11 new page after each group             23 column table (byte offset)
//                                            24 text base (byte offset)
// (the right column gives byte positions).  Column entry, 10 words: width,
// 0, 0, totalled, decimals, expression, four heading lines.
//
// Label definition (words): 0 length in words, 1 lines per label, 2 width,
// 3 left margin, 4 lines between, 5 spaces between, 6 across, 7..22 line
// expressions (-1 past the last line), 23 text base (byte offset).
#include <cctype>

#include "compiler/compiler_state.h"

namespace kor::compiler {

namespace {

constexpr uint16_t kAbsent = 0xFFFF;

// Scope kinds: the clause keyword values of ALL, NEXT, RECORD, REST, WHILE.
constexpr uint16_t kScopeAll = 0, kScopeNext = 1, kScopeRecord = 4, kScopeRest = 5, kScopeWhile = 15;

// Statement flags.
constexpr uint16_t kToPrinter = 1, kHeading = 4, kNoEject = 8, kSummary = 16, kToFile = 32;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The form's name as written: a word up to the next blank, or a quoted text.
std::string Compiler::form_name_operand() {
  const Token& t = peek();
  if (t.kind == TokenClass::String) {
    next();
    return t.text;
  }
  if (t.kind == TokenClass::EndOfText) fail("Form name expected");
  size_t p = t.start;
  std::string_view s = tok_.source();
  while (p < s.size() && s[p] == ' ') ++p;
  size_t e = p;
  while (e < s.size() && s[e] != ' ') ++e;
  std::string name(s.substr(p, e - p));
  if (name.find('&') != std::string::npos || name.front() == '(')
    fail("The form's name must be written out: its layout is read when the program is compiled");
  tok_.set_source(s.substr(e));
  return name;
}

void Compiler::st_form(bool report) {
  expect_word("FORM");
  std::string name = form_name_operand();
  std::string file = upper(name);
  {
    size_t slash = file.find_last_of("\\/:");
    if (file.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
      file += report ? ".FRM" : ".LBL";
  }
  begin_record();
  uint16_t flags = 0;
  int scope = -1;
  bool has_while = false;
  while (!at_end()) {
    if (accept_word("ALL")) {
      scope = kScopeAll;
    } else if (accept_word("NEXT")) {
      compile_expression();
      emit(clause::kPopScopeNumber);
      scope = kScopeNext;
    } else if (accept_word("RECORD")) {
      compile_expression();
      emit(clause::kPopScopeNumber);
      scope = kScopeRecord;
    } else if (accept_word("REST")) {
      scope = kScopeRest;
    } else if (accept_word("FOR")) {
      emit(clause::kCondition);
      emit_inline_block();
    } else if (accept_word("WHILE")) {
      emit(clause::kSecondCondition);
      emit_inline_block();
      has_while = true;
    } else if (accept_word("TO")) {
      if (accept_word("PRINTER")) {
        flags |= kToPrinter;
      } else if (accept_word("FILE")) {
        push_name_operand();
        emit(clause::kFileTxt);
        flags |= kToFile;
      } else {
        fail("TO PRINTER or TO FILE expected");
      }
    } else if (report && accept_word("HEADING")) {
      compile_expression();
      emit(clause::kTextA);
      flags |= kHeading;
    } else if (report && accept_word("NOEJECT")) {
      flags |= kNoEject;
    } else if (report && accept_word("SUMMARY")) {
      flags |= kSummary;
    } else {
      const Token& t = peek();
      fail(std::string(report ? "REPORT" : "LABEL") + " FORM: unexpected " +
           (t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text));
    }
  }
  if (scope < 0) scope = has_while ? kScopeWhile : kScopeAll;
  emit(clause::kScopeKind);
  emit(static_cast<uint16_t>(scope));
  size_t form = find_form(report, file);
  forms_[form].fixups.push_back(emit_target_placeholder());
  emit(item::kFlagWord);
  emit(flags);
  emit(report ? op::kReportForm : op::kLabelForm);
  end_record();
}

// Reads the layout file of a form the first time it is named and checks
// that its expressions compile; returns its place in forms_.
size_t Compiler::find_form(bool report, const std::string& file) {
  for (size_t i = 0; i < forms_.size(); ++i)
    if (forms_[i].report == report && forms_[i].file == file) return i;
  std::optional<std::vector<uint8_t>> bytes;
  if (read_layout_) bytes = read_layout_(file);
  if (!bytes) fail(std::string(report ? "Report" : "Label") + " form " + file + " not found");
  FormDefinition f;
  f.report = report;
  f.file = file;
  f.line = line_;
  f.source = file_;
  std::string error;
  if (report) {
    std::optional<ReportLayout> r = read_report_layout(*bytes, &error);
    if (!r) fail(file + " " + error);
    f.report_layout = std::move(*r);
  } else {
    std::optional<LabelLayout> l = read_label_layout(*bytes, &error);
    if (!l) fail(file + " " + error);
    f.label_layout = std::move(*l);
  }
  forms_.push_back(std::move(f));
  // Compile it once here, so that a fault names this statement's line, and
  // drop the code again: the definition is written after all other code.
  uint16_t start = b_.position();
  emit_form(forms_.back());
  cut_code(start);
  for (auto& [name, places] : entry_fixups_)
    std::erase_if(places, [start](uint16_t at) { return at >= start; });
  return forms_.size() - 1;
}

// The definitions, after the last record of the code behind an
// end-of-program record of their own; each statement's operand is patched.
void Compiler::emit_forms() {
  if (forms_.empty()) return;
  emit(2);
  emit(kEndProgram);
  for (FormDefinition& f : forms_) {
    uint16_t at = emit_form(f);
    for (uint16_t place : f.fixups) b_.patch(place, at);
  }
}

void Compiler::emit_inline_block() {
  uint16_t start = b_.position();
  emit(kBlockMark);
  emit(0);
  compile_expression();
  emit(kEndItem);
  b_.patch(start + 1, static_cast<uint16_t>(b_.position() - start - 1));
}

// A text of a definition at the end of the code: its byte offset from the
// text base, the text NUL-terminated and padded to whole words.
uint16_t Compiler::emit_form_text(uint16_t text_base, const std::string& text) {
  uint16_t offset = static_cast<uint16_t>(2 * (b_.position() - text_base));
  for (size_t i = 0; i <= text.size(); i += 2) {
    uint8_t lo = static_cast<uint8_t>(i < text.size() ? text[i] : 0);
    uint8_t hi = static_cast<uint8_t>(i + 1 < text.size() ? text[i + 1] : 0);
    emit(static_cast<uint16_t>(lo | (hi << 8)));
  }
  return offset;
}

// An expression of a form compiled as an expression block at the end of the
// code: its byte offset from the text base.  A fault names the form's file
// and the place of the expression in it.
uint16_t Compiler::emit_form_expression(uint16_t text_base, const std::string& file, const std::string& what,
                                        const std::string& text) {
  uint16_t offset = static_cast<uint16_t>(2 * (b_.position() - text_base));
  try {
    tok_.set_source(text);
    tok_.set_mode(kor::expr::KeywordMode::Functions);
    emit_inline_block();
    if (!at_end()) {
      const Token& t = peek();
      fail("Unexpected " + (t.text.empty() ? std::string(1, static_cast<char>(t.value)) : t.text));
    }
  } catch (const CompileError& e) {
    tok_.set_source("");
    throw CompileError(e.line, file + ", " + what + ": " + e.what(), e.file);
  }
  tok_.set_source("");
  return offset;
}

uint16_t Compiler::emit_form(const FormDefinition& f) {
  int saved_line = line_;
  std::string saved_file = file_;
  line_ = f.line;
  file_ = f.source;
  uint16_t start = b_.position();
  if (f.report) {
    const ReportLayout& r = f.report_layout;
    constexpr int kHeaderWords = 25, kColumnWords = 10;
    for (int i = 0; i < kHeaderWords; ++i) emit(0);
    uint16_t table = b_.position();
    for (size_t i = 0; i < r.columns.size() * kColumnWords; ++i) emit(0);
    uint16_t base = b_.position();
    auto set = [&](int word, uint16_t v) { b_.patch(static_cast<uint16_t>(start + word), v); };
    for (int i = 0; i < 4; ++i)
      set(1 + i,
          i < static_cast<int>(r.page_heading.size()) ? emit_form_text(base, r.page_heading[i]) : kAbsent);
    set(5, r.group.empty() ? kAbsent : emit_form_expression(base, f.file, "group expression", r.group));
    set(6,
        r.subgroup.empty() ? kAbsent : emit_form_expression(base, f.file, "subgroup expression", r.subgroup));
    set(7, r.group_heading.empty() ? kAbsent : emit_form_text(base, r.group_heading));
    set(9, r.subgroup_heading.empty() ? kAbsent : emit_form_text(base, r.subgroup_heading));
    set(11, r.group_eject ? 1 : 0);
    set(12, static_cast<uint16_t>(r.page_width));
    set(13, static_cast<uint16_t>(r.lines_per_page));
    set(14, static_cast<uint16_t>(r.left_margin));
    set(15, static_cast<uint16_t>(r.right_margin));
    set(16, static_cast<uint16_t>(r.columns.size()));
    set(17, r.double_spacing ? 'Y' : 'N');
    set(18, r.summary ? 'Y' : 'N');
    set(20, r.eject_before ? 1 : 0);
    set(21, r.eject_after ? 1 : 0);
    set(23, static_cast<uint16_t>(2 * (table - start)));
    set(24, static_cast<uint16_t>(2 * (base - start)));
    for (size_t k = 0; k < r.columns.size(); ++k) {
      const ReportLayout::Column& c = r.columns[k];
      int at = static_cast<int>(table - start + k * kColumnWords);
      set(at, static_cast<uint16_t>(c.width));
      set(at + 3, c.totalled ? 1 : 0);
      set(at + 4, static_cast<uint16_t>(c.decimals));
      set(at + 5, emit_form_expression(base, f.file, "column " + std::to_string(k + 1), c.contents));
      for (int i = 0; i < 4; ++i)
        set(at + 6 + i,
            i < static_cast<int>(c.heading.size()) ? emit_form_text(base, c.heading[i]) : kAbsent);
    }
  } else {
    const LabelLayout& l = f.label_layout;
    constexpr int kHeaderWords = 24;
    for (int i = 0; i < kHeaderWords; ++i) emit(i >= 7 && i <= 22 ? kAbsent : 0);
    uint16_t base = b_.position();
    auto set = [&](int word, uint16_t v) { b_.patch(static_cast<uint16_t>(start + word), v); };
    set(1, static_cast<uint16_t>(l.lines_per_label));
    set(2, static_cast<uint16_t>(l.width));
    set(3, static_cast<uint16_t>(l.left_margin));
    set(4, static_cast<uint16_t>(l.lines_between));
    set(5, static_cast<uint16_t>(l.spaces_between));
    set(6, static_cast<uint16_t>(l.across));
    for (size_t i = 0; i < l.lines.size(); ++i) {
      // An empty line prints as blanks.
      const std::string& text = l.lines[i];
      bool blank = text.find_first_not_of(' ') == std::string::npos;
      set(7 + static_cast<int>(i),
          emit_form_expression(base, f.file, "line " + std::to_string(i + 1), blank ? "\"\"" : text));
    }
    set(23, static_cast<uint16_t>(2 * (base - start)));
  }
  b_.patch(start, static_cast<uint16_t>(b_.position() - start));
  line_ = saved_line;
  file_ = saved_file;
  return start;
}

}  // namespace kor::compiler
