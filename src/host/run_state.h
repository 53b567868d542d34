// The run state of every subsystem back to what a new run starts with.  One
// routine serves the start of a run, the unit tests and the fuzz targets.
#pragma once

namespace kor::host {

struct ConfigSettings;

// The tables of statement handlers and built-in functions (once per
// process): every entry first answers "not available", then each subsystem
// installs what it carries through its own registration, so that no
// subsystem has to know the ones above it.
void install_tables();

// Each subsystem's state fresh: SET options (with the configured decimals,
// CONFIRM and GET colour), the value stack and its temporaries, the
// interpreter position, clause registers and frames, the error state and the
// ON ERROR binding, the key bindings, the loaded program and its file
// frames, the memory variables (the configured number of records), the
// chosen and the default directories, the random seed, the console with the
// alternate file, and the tables.
void reset_run_state(const ConfigSettings& settings);

}  // namespace kor::host
