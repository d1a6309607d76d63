// The game: runs in the current folder and reads no command line.
#include "app/startup.h"

int main() { return RunGame(); }
