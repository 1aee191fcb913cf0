// Entry point: wires the POSIX host to the run driver.
int main() { return 0; }
