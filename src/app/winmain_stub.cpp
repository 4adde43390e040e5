// Temporary entry until the frame lands.
int WinMainEntry() { return 0; }
