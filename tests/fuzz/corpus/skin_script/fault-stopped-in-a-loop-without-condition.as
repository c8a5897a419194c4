int total = 0;
void main() {
  for (int i = 0; i < 100; ++i) total += i;
  string s = "a";
  for (int i = 6; ; ++i) s += total;
}
