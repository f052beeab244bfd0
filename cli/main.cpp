/*
 * Passes the arguments, minus the program name, to cli::run.
 */
#include "cli/app.h"

int main(int argc, char** argv) {
  return cli::run({argv + 1, argv + argc});
}
