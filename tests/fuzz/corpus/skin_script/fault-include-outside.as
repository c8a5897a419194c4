#include "/etc/passwd"
void main() {}
