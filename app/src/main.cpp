// The main program.
int main() { return 0; }
