// The player: hands over to the program's entry point.
int WinMainEntry();

int main() { return WinMainEntry(); }
