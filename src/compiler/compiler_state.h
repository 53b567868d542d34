// The compiler's working state, shared by the expression and statement parts.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compiler/compile_tables.h"
#include "compiler/compiler.h"
#include "compiler/label_layout.h"
#include "compiler/program_builder.h"
#include "compiler/report_layout.h"
#include "compiler/source_reader.h"
#include "expr/expression_parser.h"
#include "expr/tokenizer.h"
#include "interp/instructions.h"
#include "interp/set_option_numbers.h"

namespace kor::compiler {

using kor::expr::Token;
using kor::expr::TokenClass;
using kor::interp::kBlockMark;
using kor::interp::kEndItem;
using kor::interp::kEndProgram;
namespace item = kor::interp::item;
namespace op = kor::interp::op;
namespace clause = kor::interp::clause;

// The compiler is the expression parser's emitter: variables become symbol
// items, constants pool constants, faults source errors of the current line.
class Compiler final : private kor::expr::ExpressionEmitter {
 public:
  Compiler(const std::string& source, const std::string& program_name, ProcedureFileReader reader,
           LayoutFileReader read_layout = nullptr);
  std::vector<uint8_t> run();

 private:
  // Structured statements still open.
  struct Block {
    enum Kind { If, While, Case, For, Scan } kind;
    int line;
    std::vector<uint16_t> exit_fixups;  // jumps to the end of the block
    uint16_t top = 0;                   // loop head (While, For)
    std::vector<uint16_t> loop_fixups;  // LOOP jumps in a FOR (to the increment)
    int64_t pending_false = -1;         // IF/CASE: the jump over the current branch
    bool seen_else = false;
    // FOR: the loop variable and step expression text.
    std::string for_var, for_step;
  };

  [[noreturn]] void fail(const std::string& message);
  [[noreturn]] void not_this_language(const std::string& construct);
  // Records.
  void begin_record();
  void end_record();
  void emit_integer(int v) {
    emit(item::kInteger);
    emit(static_cast<uint16_t>(v));
  }
  uint16_t emit_target_placeholder();  // item 5 with a fix-up; returns the operand position
  void emit_jump_record(uint16_t target);
  uint16_t emit_forward_jump_record();  // returns fix-up position
  uint16_t emit_condition_record();
  void patch_here(uint16_t at) { b_.patch(at, b_.position()); }
  // Moves code: cut_code takes the words from a position to the end, and
  // paste_code emits them again at the end, carrying their fix-ups along.
  std::vector<uint16_t> cut_code(uint16_t from);
  void paste_code(const std::vector<uint16_t>& words, uint16_t cut_from);
  // The same for pieces cut one after another from the same place: each
  // takes its fix-ups with it at once, so that code compiled there later
  // keeps its own.
  struct CodePiece {
    std::vector<uint16_t> words;
    std::vector<std::pair<std::string, uint16_t>> fixups;  // name, offset in words
  };
  CodePiece cut_piece(uint16_t from);
  void paste_piece(const CodePiece& piece);

  // Tokens.
  const Token& next();
  const Token& peek();
  void back() { tok_.push_back(); }
  bool at_end();
  bool is_word(const Token& t, const char* keyword) const;
  bool accept_word(const char* keyword);
  void expect_word(const char* keyword);
  bool accept_char(int ch);
  void expect_char(int ch, const char* what);
  std::string rest_of_line();  // raw text after the current token
  void push_name_operand();    // a file or directory name, pushed as a text

  // Expressions.
  int compile_expression() { return parser_.parse(); }  // returns the established type
  void compile_subscripts(char closing) { parser_.parse_subscripts(closing); }
  void compile_macro_text(const std::string& text) { parser_.macro_string(text); }
  void emit_string(const std::string& s);
  void emit_entry(const std::string& name);
  void emit_block();  // an expression as an inline expression block

  // The expression parser's emitter.
  void emit(std::uint16_t word) override { b_.emit(word); }
  void emit_real(double value) override;
  void emit_text(std::string_view text) override;
  void emit_variable(std::string_view name) override;
  void emit_element(std::string_view name) override;
  void emit_reference(std::string_view name) override;
  void emit_user_call(std::string_view name, int arguments) override;
  int library_function(std::string_view name) const override;
  void emit_library_call(int number, int arguments) override;
  bool emit_built_name(const Token& t) override;
  bool is_array(std::string_view name) const override;
  kor::expr::DateFormat date_literal_format() const override;
  [[noreturn]] void fail(kor::expr::ExpressionFault fault, const Token& at) override;

  // References to variables as statement operands.
  void compile_reference();
  uint16_t symbol_of(const std::string& name);

  // Statements.
  void compile_line(const SourceLine& line);
  void statement(const Token& first);
  void macro_name_reference();
  bool name_continues_with_macro(const Token& t) const;
  size_t built_name_end(size_t p) const;
  void built_name_reference(const Token& t);
  void assignment(const Token& name);
  void emit_element_check(const std::string& name);
  bool call_is_assigned(const Token& name) const;
  char consumed_bracket(const Token& t) const;
  void st_output(bool new_line);
  void st_at();
  void st_at_box();
  void st_set_color(int option);
  void st_type();
  void st_set_message();
  void st_at_line();
  void st_dir();
  void st_set_font();
  void st_set_mouse();
  void st_set_scroll();
  void st_if();
  void st_elseif();
  void st_else();
  void st_endif();
  void st_do();
  void st_do_while();
  void st_enddo();
  void st_do_case();
  void st_case();
  void st_otherwise();
  void st_endcase();
  void st_for();
  void st_next();
  void st_exit();
  void st_loop();
  void st_routine(bool function);
  void st_return();
  void st_scope(int opcode);
  void st_parameters();
  void st_declare();
  void st_release();
  void st_store();
  void st_step(int opcode);
  void st_save();
  void st_restore();
  void st_clear();
  void st_keyboard();
  void st_on();
  void st_set();
  void st_run();
  void st_file_pair(int opcode);
  void st_erase();
  void st_prompt(int kind);
  void st_get_clauses();
  void st_read();
  void st_set_delimiters();
  void st_cd();
  void declare_external(const std::string& text);  // EXTERNAL, read before the code
  // The statements of the work areas (table_statements.cpp).
  // area_code, when given, receives the words of an IN clause as well.
  void record_loop_clauses(int default_kind, const std::function<bool(const Token&)>& extra,
                           bool* scoped = nullptr, std::vector<uint16_t>* area_code = nullptr);
  void in_area_clause();
  void final_in_clause(const char* otherwise = nullptr);
  void emit_area_operand(const std::string& area);
  void take_trailing_in_clause();
  void st_use();
  void st_select();
  void st_unlock();
  void st_commit();
  bool accept_deviation_word();
  void st_close();
  void st_go();
  void st_skip();
  void st_append();
  void st_insert();
  void st_replace();
  bool compile_with_pair(const Token& f);
  void st_delete_recall(bool deleting);
  void st_locate();
  void st_count();
  void st_statistics(int opcode);
  void st_list(bool display);
  void st_set_filter();
  void st_set_relation();
  void st_copy_structure();
  void st_copy_to();
  void compile_copy_record(bool copying, uint16_t text_op, uint16_t table_op);
  void st_total();
  void st_append_from();
  void text_format_clauses(int* flags, int* with, std::string* fields, bool* scoped);
  std::string field_name_list();
  void st_join();
  void st_update();
  void st_copy_record();
  void st_merge();
  void st_create();
  void st_scan();
  void st_fill();
  void st_endscan();
  // The index and whole-table statements (table_statements.cpp): false
  // when the word starts none of them.
  bool index_statement(const Token& first);
  bool set_index_statement(const Token& option);
  void push_listed_name_operand();  // a file name of a list: ends at a comma too
  std::string source_text_until(const char* stop_word, const char* second_stop = nullptr);
  void simple(int opcode);
  // REPORT FORM and LABEL FORM, and their definitions (form_statements.cpp).
  struct FormDefinition {
    bool report = true;
    std::string file;    // the layout file's name, upper case
    int line = 0;        // the first statement naming it
    std::string source;  // the procedure file of that statement, empty for the source
    ReportLayout report_layout;
    LabelLayout label_layout;
    std::vector<uint16_t> fixups;  // the statements' operands
  };
  void st_form(bool report);
  std::string form_name_operand();
  size_t find_form(bool report, const std::string& file);
  void emit_forms();
  void emit_inline_block();
  uint16_t emit_form(const FormDefinition& f);
  uint16_t emit_form_text(uint16_t text_base, const std::string& text);
  uint16_t emit_form_expression(uint16_t text_base, const std::string& file, const std::string& what,
                                const std::string& text);
  void close_main();
  void close_routine();
  Block& innermost(Block::Kind kind, const char* statement);

  ProgramBuilder b_;
  kor::expr::Tokenizer tok_;
  kor::expr::ExpressionParser parser_{tok_, *this};
  std::string source_;
  std::string program_name_;
  std::string routine_;  // current routine name
  bool in_function_ = false;
  bool in_routine_ = false;
  int line_ = 0;
  std::string text_;           // current line
  std::string trailing_area_;  // the IN clause cut from the end of the statement
  uint16_t record_start_ = 0;
  std::vector<Block> blocks_;
  std::vector<std::vector<uint16_t>> scan_areas_;  // the IN clause of every open SCAN
  std::vector<uint16_t> end_fixups_;               // jumps to the end-of-program record
  std::map<std::string, std::vector<uint16_t>> entry_fixups_;
  std::map<std::string, uint16_t> routines_;  // defined routines and their entries
  std::set<std::string> arrays_;              // names declared as arrays
  bool main_closed_ = false;

  // Library functions declared by EXTERNAL (upper case) and their numbers.
  std::map<std::string, uint16_t> libraries_;
  // SET PROCEDURE TO: the files whose routines are compiled after the
  // source, with their lines.
  struct ProcedureFile {
    std::string name;
    std::vector<SourceLine> lines;
  };
  ProcedureFileReader read_procedure_file_;
  std::vector<ProcedureFile> procedure_files_;
  std::string file_;  // the procedure file being compiled, empty for the source
  void add_procedure_file(const std::string& name);
  void scan_declarations(const std::vector<SourceLine>& lines);
  LayoutFileReader read_layout_;
  std::vector<FormDefinition> forms_;
};

}  // namespace kor::compiler
