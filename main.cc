// textan: simple analysis of a plain text, from a numbered menu.
#include "console/main_loop.h"
#include "host/host.h"

int main() { return run_main_loop(system_host()); }
