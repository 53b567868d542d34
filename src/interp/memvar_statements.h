// Registration of the statement handlers of each interpreter concern.
#pragma once

namespace kor::interp {

void register_memvar_statements();       // assignment, PUBLIC, PRIVATE, PARAMETERS, ...
void register_memory_file_statements();  // SAVE TO, RESTORE FROM
void register_flow_statements();         // RETURN, DO, QUIT, ON ... DO, files, RUN, ...
void register_error_statements();        // RETRY, continue after an error
// Installs every handler: the table entries of statements that are not
// available in this build raise an error naming the statement.
void install_statement_table();

}  // namespace kor::interp
