/*
 * Wires the subsystems together once per process, then brings their shared state back to a known
 * start for each run. install_tables fills the statement and function tables and sets the hooks
 * through which the ui and interp code reach the host's window and message handling.
 * reset_run_state works on global state throughout, so its order carries the meaning: defaults
 * come before configured values, and users of a resource are closed before the resource is
 * rebuilt.
 */
#include "host/run_state.h"

#include <cstdlib>

#include "db/area_indexes.h"
#include "db/area_statements.h"
#include "db/copy_statements.h"
#include "db/file_handle_slots.h"
#include "db/file_slots.h"
#include "db/host_locks.h"
#include "db/index_statements.h"
#include "db/report_statements.h"
#include "db/work_areas.h"
#include "expr/file_handles.h"
#include "expr/function_dispatch.h"
#include "expr/function_families.h"
#include "host/config.h"
#include "host/main_window.h"
#include "interp/chosen_directory.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/key_bindings.h"
#include "interp/long_operation.h"
#include "interp/memvar_statements.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "ui/events.h"
#include "ui/prompt_statements.h"
#include "ui/read_statements.h"
#include "win/device_context.h"
#include "win/file_names.h"
#include "win/window.h"

namespace kor::host {

void install_tables() {
  kor::interp::reset_statement_table();
  kor::interp::register_memvar_statements();
  kor::interp::register_memory_file_statements();
  kor::interp::register_flow_statements();
  kor::interp::register_error_statements();
  kor::interp::register_set_statement();
  kor::ui::register_console_statements();
  kor::ui::register_drawing_statements();
  kor::ui::register_screen_statements();
  // The caption hooks ask for main_window() when they are called, not here, so the tables can be
  // installed before the window exists.
  kor::ui::g_get_caption = [] { return kor::win::get_window_text(main_window()); };
  kor::ui::g_set_caption = [](const std::string& text) { kor::win::set_window_text(main_window(), text); };
  kor::ui::install_console_sink();
  kor::interp::g_yield_to_messages = yield_to_messages;
  kor::db::install_table_lookup();
  kor::db::install_file_handle_slots();

  // Clears the function table only, so the statements registered above stay; the function
  // registrations must all follow this line or their entries would be lost.
  kor::expr::reset_function_table();
  kor::expr::register_function_families();
  kor::db::register_area_statements();
  kor::db::register_area_functions();
  kor::db::register_lock_functions();
  kor::db::register_report_statements();
  kor::db::register_copy_statements();
  kor::ui::register_event_functions();
  kor::db::register_index_functions();
  kor::ui::register_read_functions();
  kor::ui::register_console_functions();
  kor::db::register_index_statements();
}

void reset_run_state(const ConfigSettings& settings) {
  using namespace kor::interp;
  // The defaults go in first; a reset after the lines below would wipe out the configured values.
  g_set.reset();
  g_set.value[kSetDecimals] = static_cast<int16_t>(settings.decimals);
  g_set.value[kSetConfirm] = static_cast<int16_t>(settings.confirm);
  g_set.value[kSetEnhancedColor] = static_cast<int16_t>(settings.get_color);
  g_set.value[kSetConsoleFont] = settings.ibm_font ? 1 : 0;
  kor::ui::reset_console();
  // The console's colours: colour when the display has at least 3 colours;
  // the configuration's GET colour then applies over the defaults.
  kor::ui::reset_default_colours(kor::win::display_caps().num_colors >= 3);
  g_set.value[kSetEnhancedColor] = static_cast<int16_t>(settings.get_color);
  kor::ui::reset_field_editing();
  kor::ui::reset_events();
  kor::ui::reset_read_state();
  // Tables and, below, file handles are closed before the slot pool is compared and resized, since
  // both take slots from it. A pool that already has the configured count is kept, and a count
  // below 1 leaves its size alone.
  kor::db::close_all_tables();
  kor::db::set_host_locks(host_locks_wanted(settings, std::getenv("KOR_HOSTLOCKS")));
  kor::expr::close_all_file_handles();
  // Tables, indexes, memo files and the file handles of the program share
  // the configured number of files.
  if (settings.files >= 1 && settings.files != kor::db::file_slots().count())
    kor::db::file_slots().reset(settings.files);
  // The program before the memory variables: its symbols point into them.
  reset_program_state();
  reset_interpreter_state();
  reset_value_state();
  reset_error_state();
  g_bindings = {};
  // Stack values and clause lists can hold pointers to variable records, so those states are reset
  // before the records are replaced.
  g_memory.reset(settings.max_memory_variables);
  set_chosen_directory("");
  kor::win::reset_default_directories();
  kor::expr::reset_number_functions();
}

}  // namespace kor::host
