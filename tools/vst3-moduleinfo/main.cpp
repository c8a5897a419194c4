// vst3-moduleinfo <bundle> <output>: loads the bundle as a host does, reads its factory and
// class information and writes them as the module information file hosts read to scan
// without loading the module.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "testing/vst3/VST3TestHost.h"

namespace {

using namespace Steinberg;

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Hex(const TUID id) {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(id[i]));
    out += byte;
  }
  return out;
}

// The sub-categories text ("Fx|Delay") as a list.
std::string SubCategories(const char* text) {
  std::string out = "[";
  std::stringstream items(text);
  std::string item;
  bool first = true;
  while (std::getline(items, item, '|')) {
    if (item.empty()) continue;
    out += (first ? "" : ", ") + Quoted(item.c_str());
    first = false;
  }
  return out + "]";
}

std::string Flag(bool on) { return on ? "true" : "false"; }

std::string ModuleInfo(IPluginFactory2& factory, const std::string& name) {
  PFactoryInfo info{};
  factory.getFactoryInfo(&info);
  std::ostringstream out;
  out << "{\n  \"Name\": " << Quoted(name.c_str()) << ",\n";
  std::string version;
  std::ostringstream classes;
  const int32 count = factory.countClasses();
  for (int32 i = 0; i < count; ++i) {
    PClassInfo2 c{};
    if (factory.getClassInfo2(i, &c) != kResultOk) continue;
    if (version.empty()) version = c.version;
    classes << (i ? ",\n" : "") << "    {\n      \"CID\": \"" << Hex(c.cid) << "\",\n"
            << "      \"Category\": " << Quoted(c.category) << ",\n"
            << "      \"Name\": " << Quoted(c.name) << ",\n"
            << "      \"Vendor\": " << Quoted(c.vendor) << ",\n"
            << "      \"Version\": " << Quoted(c.version) << ",\n"
            << "      \"SDKVersion\": " << Quoted(c.sdkVersion) << ",\n"
            << "      \"Sub Categories\": " << SubCategories(c.subCategories) << ",\n"
            << "      \"Class Flags\": " << c.classFlags << ",\n"
            << "      \"Cardinality\": " << c.cardinality << ",\n"
            << "      \"Snapshots\": []\n    }";
  }
  out << "  \"Version\": " << Quoted(version.c_str()) << ",\n"
      << "  \"Factory Info\": {\n"
      << "    \"Vendor\": " << Quoted(info.vendor) << ",\n"
      << "    \"URL\": " << Quoted(info.url) << ",\n"
      << "    \"E-Mail\": " << Quoted(info.email) << ",\n"
      << "    \"Flags\": {\n"
      << "      \"Unicode\": " << Flag(info.flags & PFactoryInfo::kUnicode) << ",\n"
      << "      \"Classes Discardable\": " << Flag(info.flags & PFactoryInfo::kClassesDiscardable) << ",\n"
      << "      \"Component Non Discardable\": " << Flag(info.flags & PFactoryInfo::kComponentNonDiscardable)
      << "\n    }\n  },\n"
      << "  \"Compatibility\": [],\n"
      << "  \"Classes\": [\n"
      << classes.str() << "\n  ]\n}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <bundle.vst3> <moduleinfo.json>\n", argv[0]);
    return 2;
  }
  std::string error;
  auto module = VST3TestHost::CModule::Load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  IPluginFactory* factory = module->GetFactory();
  void* second = nullptr;
  if (!factory || factory->queryInterface(IPluginFactory2::iid, &second) != kResultOk || !second) {
    std::fprintf(stderr, "%s: no class information\n", argv[1]);
    if (factory) factory->release();
    return 1;
  }
  auto* factory2 = static_cast<IPluginFactory2*>(second);
  std::string name = argv[1];
  name = name.substr(name.find_last_of('/') + 1);
  name = name.substr(0, name.rfind(".vst3"));
  const std::string text = ModuleInfo(*factory2, name);
  factory2->release();
  factory->release();
  std::ofstream file(argv[2]);
  file << text;
  return file.good() ? 0 : 1;
}
