#include "host/run_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "db/work_areas.h"
#include "host/config.h"
#include "host/exit.h"
#include "host/main_window.h"
#include "host/run_state.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "ui/events.h"
#include "win/device_context.h"
#include "win/dos_path.h"
#include "win/file_io.h"
#include "win/file_names.h"
#include "win/input_queue.h"
#include "win/message_box.h"
#include "win/message_box_presenter.h"
#include "win/message_queue.h"
#include "win/presenter.h"
#include "win/profile.h"
#include "win/sdl_presenter.h"
#include "win/system_files.h"
#include "win/window.h"

namespace kor::host {

using kor::interp::exit_runtime;
using kor::interp::ExitRequest;

// The marker of the generic copy; a linked copy carries its program name here.
char g_program_name_slot[140] = ".@@$$$@@.";

namespace {

// The standard error stream through the C library: an iostream would set up
// the C++ locale at every start.
void to_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::optional<std::string> g_final_screen;
std::string g_png_file;  // --png: written with the final screen text
bool g_png_failed = false;
bool g_top_level = false;
bool g_initialised = false;
std::string g_program_name;  // as chosen, before completion
bool g_program_not_loaded = false;

void read_configuration() {
  // Mostly there is none: each directory is only listed.
  std::optional<std::string> path;
  {
    kor::win::ListingLookup listing;
    path = kor::win::open_system_file("config.dat");
  }
  if (!path) return;
  std::string text;
  if (kor::win::read_whole_host_file(*path, text) != 0) return;
  apply_config_text(config(), text, [](const std::string& msg) {
    kor::win::message_box(msg, kor::win::kConfirmCaption, kor::win::kMbOk | kor::win::kMbIconQuestion);
  });
}

void one_time_initialisation() {
  if (g_initialised) return;
  g_initialised = true;
  install_tables();
  // WIN.INI is found as the system files are.
  kor::win::set_profile_locator(
      [] { return kor::win::find_system_file("WIN.INI", kor::win::system_file_places()); });
  read_configuration();
}

void run_program_loop(bool name_known) {
  g_top_level = true;
  one_time_initialisation();
  reset_run_state(config());
  apply_console_metrics();
  if (!name_known) {
    // The file-selection dialog needs a display; without one nothing is chosen.
    exit_runtime("Cancelled by operator");
  }
  char built[kor::win::kFileNameBufferSize];
  int err = kor::win::build_kvp_name(built, g_program_name.c_str(), static_cast<int>(g_program_name.size()));
  if (err) exit_runtime("Try Again!!");
  // The caption: the name without directory and extension, upper case.
  std::string caption = built;
  if (auto s = caption.find_last_of("\\:"); s != std::string::npos) caption = caption.substr(s + 1);
  if (auto d = caption.find('.'); d != std::string::npos) caption.resize(d);
  kor::interp::g_program_name = caption;
  std::strncpy(g_program_name_slot, caption.c_str(), sizeof g_program_name_slot - 1);
  kor::win::set_window_text(main_window(), caption);

  const int loaded = kor::interp::load_program(built, 0);
  kor::win::forget_command_line_file();
  if (loaded == 0) {
    kor::interp::g_clauses.selected_area = kor::interp::g_clauses.target_area;
    kor::interp::g_clauses.second_area = kor::interp::g_clauses.target_area;
    kor::interp::g_clauses.third_area = 12;
    kor::interp::enter_interpreter();
  } else {
    g_program_not_loaded = true;
  }
  capture_final_screen();
  kor::ui::clear_output_window();
  // The end of the program: the caller finishes the run as for
  // exit_runtime(nullptr), without an exception (the first one thrown sets
  // up the unwinder).
}

// A program named by a host path ("/dir/prog.kvp", "../x/prog") is reached
// through a drive letter of its own mapped to its directory, so that its
// name stays a short DOS name; DOS names are taken as they are.
std::string dos_name_of_command_line(const std::string& name) {
  if (name.find('/') == std::string::npos) return name;
  auto dos_name = kor::win::dos_name_through_new_drive(name);
  const std::string file_part = name.substr(name.find_last_of('/') + 1);
  const bool has_extension = file_part.find('.', 1) != std::string::npos;
  if (!dos_name && !has_extension) dos_name = kor::win::dos_name_through_new_drive(name + ".kvp");
  return dos_name.value_or(name);
}

}  // namespace

void capture_final_screen() {
  if (g_final_screen) return;
  g_final_screen = kor::ui::screen_text(kor::ui::console());
  if (!g_png_file.empty()) g_png_failed = !kor::win::write_screen_png(g_png_file);
}

const std::optional<std::string>& final_screen() {
  return g_final_screen;
}

int finish_run(const ExitRequest& request) {
  try {
    kor::ui::release_get_list();
    kor::db::close_all_tables();
    kor::ui::close_alternate();
    if (request.message) {
      kor::ui::TextWindow& w = kor::ui::console();
      kor::ui::set_cursor(w, w.visible_rows - 2, 0);
      kor::ui::write_message_text(request.message->c_str());
    }
    capture_final_screen();
  } catch (...) {
    // Finishing itself failed: say so and end all the same.
    kor::ui::write_message_text("\nSystem Error, Exiting korvan");
    capture_final_screen();
    return 255;
  }
  return request.code;
}

int host_main(const HostOptions& options) {
  if (!kor::win::set_input_script(options.keys)) {
    to_stderr("korrun: --keys: " + kor::win::input_script_error() + "\n");
    return 64;
  }
  // A display when one is there and not refused; the headless presenter
  // otherwise.
  if (!options.headless) {
    if (auto sdl = kor::win::make_sdl_presenter()) {
      kor::win::install_presenter(std::move(sdl));
      kor::win::g_fetch_input = pump_messages_for_input;
      kor::ui::g_await_input = await_input_for_events;
      kor::win::set_message_box_presenter(kor::win::modal_message_box);
      // The display going away ends the run (once: finishing it waits for
      // nothing).
      kor::win::g_on_display_lost = [] {
        static bool ended = false;
        if (ended) return;
        ended = true;
        to_stderr("korrun: the display went away (its X server ended); the run ends\n");
        throw ExitRequest{kExitDisplayLost};
      };
    }
  }
  // The display's colours: the headless screen's 16 unless the SDL
  // presenter found others; --monochrome makes it a two-colour display.
  if (options.monochrome) kor::win::display_caps().num_colors = 2;
  kor::win::set_message_queue(48);
  g_png_file = options.png_file;
  create_main_window(g_program_name_slot[0] == '.' ? "Korvan Executive" : g_program_name_slot);
  kor::ui::g_screen_to_console = [](int& x, int& y) {
    const kor::win::Point p = kor::win::screen_to_client(main_window(), {x, y});
    x = p.x;
    y = p.y;
  };
  kor::win::g_on_input_exhausted = [] {
    to_stderr("input exhausted\n");
    capture_final_screen();
    throw ExitRequest{2};
  };
  bool name_known = false;
  if (!options.command_line.empty() && g_program_name_slot[0] == '.') {
    g_program_name = dos_name_of_command_line(options.command_line).substr(0, 24);
    name_known = true;
  } else if (g_program_name_slot[0] != '.') {
    g_program_name = g_program_name_slot;
    name_known = true;
  }
  int code = 0;
  bool program_ended = false;
  try {
    run_program_loop(name_known);
    program_ended = true;
  } catch (const ExitRequest& e) {
    code = finish_run(e);
  } catch (const kor::interp::ErrorUnwind&) {
    // An unwind outside the statement loop, where no recovery point settles
    // it (nothing before the loop raises errors): the run ends quietly.
    code = 0;
  } catch (const std::exception& e) {
    // A fault of the run-time system itself: say so instead of aborting.
    to_stderr(std::string("korrun: System Error, Exiting korvan (") + e.what() + ")\n");
    capture_final_screen();
    code = 255;
  }
  if (program_ended) code = finish_run(ExitRequest{});
  // The program named on the command line that could not be loaded, and a
  // screen file that cannot be written, are failures of the run.
  if (g_program_not_loaded) {
    to_stderr("korrun: cannot load the program file " + g_program_name + "\n");
    if (code == 0) code = kExitNotRun;
  }
  if (!options.screen_file.empty()) {
    capture_final_screen();
    const std::string& text = *g_final_screen;
    if (options.screen_file == "-") {
      // Straight to the descriptor: the stream would first ask what the
      // output is to choose its buffer.
      std::fflush(stdout);
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    } else {
      int error = 0;
      kor::win::File out = kor::win::File::create_host(options.screen_file, error);
      if (!error && out.write(text.data(), text.size()) != static_cast<int64_t>(text.size()))
        error = out.error() ? out.error() : kor::win::kDosWriteFault;
      if (!error) error = out.close();
      if (error) {
        to_stderr("korrun: --screen: cannot write " + options.screen_file + "\n");
        if (code == 0) code = kExitNotRun;
      }
    }
  }
  if (!g_png_file.empty()) {
    if (!g_final_screen) capture_final_screen();
    if (g_png_failed) {
      to_stderr("korrun: --png: cannot write " + g_png_file + "\n");
      if (code == 0) code = kExitNotRun;
    }
  }
  return code;
}

}  // namespace kor::host
