// Start-up and the program run loop.
#pragma once
#include <optional>
#include <string>

namespace kor::host {

struct HostOptions {
  std::string command_line;  // the program file named on the command line
  std::string keys;          // the headless input script
  std::string screen_file;   // where to write the final screen text ("-" stdout)
  std::string png_file;      // where to write the final virtual screen as a PNG
  bool headless = false;     // the headless presenter even when a display is there
  bool monochrome = false;   // the display counts as monochrome (2 colours)
};

// Exit status of a run whose program file could not be loaded, or whose
// screen file could not be written.
inline constexpr int kExitNotRun = 1;
// Exit status of a run whose display went away (the X server ended): the
// tables are closed as at any other ending.
inline constexpr int kExitDisplayLost = 3;

// The whole run: program choice, configuration, initialisation, the program,
// the exit.  Returns the process exit code.
int host_main(const HostOptions& options);

// The program-name slot that linking writes: a first character "." means
// the generic run-time system, which takes the name from its command line.
extern char g_program_name_slot[140];

// The console text as it stands when the program ends (taken once).
void capture_final_screen();
const std::optional<std::string>& final_screen();

}  // namespace kor::host
