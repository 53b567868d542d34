// korrun: loads a program file and runs it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/run_loop.h"

// Options may stand before or after the program name. A faulty command line gives exit code 64; a
// run gives the result of host_main.
int main(int argc, char** argv) {
  kor::host::HostOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Holds i by reference, so taking a value also moves the loop past it. The next argument is
    // taken even when it starts with a dash.
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "korrun: %s needs a value\n", flag);
        std::exit(64);
      }
      return argv[++i];
    };
    if (a == "--headless")
      options.headless = true;
    else if (a == "--monochrome")
      options.monochrome = true;
    else if (a == "--keys")
      options.keys = value("--keys");
    else if (a == "--screen")
      options.screen_file = value("--screen");
    else if (a == "--png")
      options.png_file = value("--png");
    else if (a == "--help") {
      std::fputs(
          "usage: korrun [--headless] [--monochrome] [--keys TEXT] [--screen FILE|-] [--png FILE] "
          "PROGRAM[.KVP]\n",
          stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
      std::fprintf(stderr, "korrun: unknown option %s\n", a.c_str());
      return 64;
    } else {
      // A lone dash or an empty argument also lands here. Of several names the last one counts.
      options.command_line = a;
    }
  }
  return kor::host::host_main(options);
}
