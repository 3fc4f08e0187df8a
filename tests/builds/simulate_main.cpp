// vovasimulate --simulate N [...]: the headless run of vovazudor and nothing else.

#include "world/headless_run.h"

int main(int argc, char** argv) { return RunHeadless(argc, argv, "Vovazudor headless build"); }
