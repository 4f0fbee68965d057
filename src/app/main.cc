/*
 * Hands the command line to run, which ends the process itself.
 */
#include "app/run.h"

int main(int argc, char** argv) { tolvane::app::run(argc, argv); }
