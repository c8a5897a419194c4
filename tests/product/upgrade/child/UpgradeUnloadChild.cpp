// A host that loads a module holding an upgrade check, lets the check finish, unloads the
// module and ends: it must end without a fault.
#include <dlfcn.h>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) return 3;
  auto run =
      reinterpret_cast<void (*)(const char*, const char*, const char*)>(dlsym(module, "RunUpgradeCheck"));
  if (!run) return 4;
  run(argv[2], argv[3], argv[4]);
  return dlclose(module) == 0 ? 0 : 5;
}
