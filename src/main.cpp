// The game: runs in the current folder and reads no command line.
int main() { return 0; }
