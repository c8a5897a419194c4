// The skin parser with includes. The input is cut at its first zero byte: the part before
// is the main skin, the part after the file "inc.xml" beside it, which the main skin may
// include (as may the included file, itself or the main skin).
#include <algorithm>

#include "appengine/document/SkinParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* cut = std::find(data, data + size, std::uint8_t(0));
  const std::string main = WexelFuzz::WriteFile("main.xml", data, std::size_t(cut - data));
  const std::size_t rest = cut == data + size ? 0 : std::size_t(data + size - cut - 1);
  WexelFuzz::WriteFile("inc.xml", cut == data + size ? data : cut + 1, rest);
  Wexel::AppEngine::CSkinParser parser(nullptr);
  parser.SetRootElementName("SKIN");
  // Smaller bounds than a real load's keep each run short; the same code paths run.
  parser.SetMaxElementCount(20000);
  parser.SetExpansionLimits(std::size_t(1) << 16, std::size_t(1) << 22);
  parser.ParseFile(main.c_str());
  return 0;
}
