/*
 * Passes the process's arguments to RunPylaxon and returns its exit code.
 */
#include "app/Pylaxon.h"

int main(int argc, char** argv) { return app::RunPylaxon(argc, argv); }
