void main() {
  file f;
  if (f.open("/etc/passwd", "r") >= 0) f.close();
  f.open("new.txt", "w");
  f.close();
  filesystem fs;
  fs.copyFile("new.txt", "../escape.txt");
  system("true");
}
