// Entry point: wires the host adapters into the run. Filled in with the run.
int main() { return 0; }
