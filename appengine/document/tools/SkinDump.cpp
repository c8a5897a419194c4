// skin-dump: parses a skin file and prints the element stream that the handlers of a
// skin load would receive, each element with its file and line, indented by depth.
//   skin-dump [--root NAME] [--var NAME=VALUE]... [--verbose] FILE
// Messages go to standard error; the exit status is 0 when the parse succeeded.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/SkinParser.h"

namespace {

using Wexel::Containers::IConstNamedAttributes;

class CStderrLog : public Wexel::Core::IMessageLog {
 public:
  explicit CStderrLog(bool verbose) : m_verbose(verbose) {}
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    static const char* const kTypes[] = {"error", "warning", "info"};
    if (type == Wexel::Core::kMessageInformation && !m_verbose) return;
    // The range check keeps the index within the three names; other types are printed as
    // "message".
    std::fprintf(stderr, "%s: %s\n", type >= 0 && type <= 2 ? kTypes[type] : "message", text);
  }

 private:
  bool m_verbose;
};

class CSkinDumper : public Wexel::AppEngine::CSkinParser {
 public:
  explicit CSkinDumper(Wexel::Core::IMessageLog* log) : CSkinParser(log) {}

  // The base parser goes first. An element it takes for itself is neither printed nor indented, so
  // the output holds only what a derived handler would have to deal with.
  bool HandleBeginElement(const char* name, const IConstNamedAttributes& attributes, bool* handled) override {
    // A local flag is used because the caller may pass a null handled, while the answer is needed
    // here either way.
    bool taken = false;
    const bool result = CSkinParser::HandleBeginElement(name, attributes, &taken);
    if (handled) *handled = taken;
    if (taken) return result;
    // "%*s" pads an empty string to the given width: at depth 2 it prints four spaces.
    std::printf("%s:%d: %*s<%s", GetCurrentFile(), GetCurrentLine(), m_indent * 2, "", name);
    for (const auto& [key, value] : Sorted(attributes)) std::printf(" %s=\"%s\"", key.c_str(), value.c_str());
    std::printf(">\n");
    ++m_indent;
    return result;
  }

  bool HandleEndElement(const char* name, bool* handled) override {
    bool taken = false;
    const bool result = CSkinParser::HandleEndElement(name, &taken);
    if (handled) *handled = taken;
    if (taken) return result;
    // Stepping back before printing lines the end up with its begin. The floor of 0 matters
    // because a negative width would make "%*s" pad again.
    m_indent = std::max(0, m_indent - 1);
    std::printf("%s:%d: %*s</%s>\n", GetCurrentFile(), GetCurrentLine(), m_indent * 2, "", name);
    return result;
  }

 private:
  // Sorting by name makes the output independent of the order in which the container yields
  // attributes. The two iterators are stepped together, which relies on names and values coming in
  // the same order.
  static std::vector<std::pair<std::string, std::string>> Sorted(const IConstNamedAttributes& attributes) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> names(
        attributes.CreateNamesIterator());
    std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> values(
        attributes.CreateValuesIterator());
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
      pairs.emplace_back(names->Current(), values->Current() ? values->Current() : "");
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  int m_indent = 0;
};

int Usage() {
  std::fprintf(stderr, "usage: skin-dump [--root NAME] [--var NAME=VALUE]... [--verbose] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = nullptr;
  const char* file = nullptr;
  bool verbose = false;
  std::vector<std::pair<std::string, std::string>> variables;
  for (int i = 1; i < argc; ++i) {
    // An option that lacks its value because it is the last argument fails this test, falls
    // through to the '-' branch and ends in the usage text.
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root = argv[++i];
    } else if (std::strcmp(argv[i], "--var") == 0 && i + 1 < argc) {
      const std::string pair = argv[++i];
      // Splits at the first '=' only: "a=b=c" sets a to "b=c", and "a=" sets it to an empty text.
      const std::size_t equals = pair.find('=');
      if (equals == std::string::npos) return Usage();
      variables.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    } else if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (argv[i][0] == '-' || file) {
      // Also reached by a second file name; a file whose name begins with '-' cannot be given
      // directly.
      return Usage();
    } else {
      file = argv[i];
    }
  }
  if (!file) return Usage();
  // Declared before the parser, so it is destroyed after it and the parser's pointer to it stays
  // valid.
  CStderrLog log(verbose);
  CSkinDumper parser(&log);
  if (root) parser.SetRootElementName(root);
  for (const auto& [name, value] : variables) parser.SetVariable(name.c_str(), value.c_str());
  // Exit status 1 means the parse failed, while 2 is kept for a wrong command line.
  return parser.ParseFile(file) ? 0 : 1;
}
