/*
 * Passes the command-line arguments to RunMakedata and exits with its result.
 */
#include "Games.h"

int main(int argc, char** argv) { return zarn::makedata::RunMakedata(argc, argv); }
