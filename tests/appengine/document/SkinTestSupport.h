// Helpers of the skin document tests: a parser that writes the element stream it would
// hand to handlers as text, and a message log that notes where each message arose.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/SkinParser.h"

namespace WexelTest {

using Wexel::Containers::IConstNamedAttributes;

// The fixture folder of the skin tests.
inline std::string SkinDataFolder() {
  const char* data = std::getenv("WEXEL_TEST_DATA");
  return std::string(data ? data : WEXEL_SOURCE_TEST_DATA) + "/skins";
}

inline std::string SortedAttributes(const IConstNamedAttributes& attributes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> names(
      attributes.CreateNamesIterator());
  std::unique_ptr<Wexel::Containers::IConstValueIterator<const char*>> values(
      attributes.CreateValuesIterator());
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
    pairs.emplace_back(names->Current(), values->Current() ? values->Current() : "(null)");
  std::sort(pairs.begin(), pairs.end());
  std::string text;
  for (const auto& [name, value] : pairs) text += " " + name + "=" + value;
  return text;
}

// Elements without a handler become lines "NAME a=1 b=2" and "/NAME", indented by two
// spaces per open element.
class CStreamRecorder : public Wexel::AppEngine::CSkinParser {
 public:
  explicit CStreamRecorder(Wexel::Core::IMessageLog* log) : CSkinParser(log) {}

  bool HandleBeginElement(const char* name, const IConstNamedAttributes& attributes, bool* handled) override {
    bool taken = false;
    const bool result = CSkinParser::HandleBeginElement(name, attributes, &taken);
    if (handled) *handled = taken;
    if (!taken) {
      stream +=
          std::string(2 * static_cast<std::size_t>(m_open), ' ') + name + SortedAttributes(attributes) + "\n";
      ++m_open;
    }
    return result;
  }
  bool HandleEndElement(const char* name, bool* handled) override {
    bool taken = false;
    const bool result = CSkinParser::HandleEndElement(name, &taken);
    if (handled) *handled = taken;
    if (!taken) {
      m_open = std::max(0, m_open - 1);
      stream += std::string(2 * static_cast<std::size_t>(m_open), ' ') + "/" + name + "\n";
    }
    return result;
  }

  void ClearStream() {
    stream.clear();
    m_open = 0;
  }

  std::string stream;

 private:
  int m_open = 0;
};

// Keeps "error|warning|info file:line: text", file relative to the fixture folder;
// information messages only when asked.
class CLocatingLog : public Wexel::Core::IMessageLog {
 public:
  explicit CLocatingLog(bool keepInformation = false) : m_keepInformation(keepInformation) {}
  void Attach(const Wexel::AppEngine::CSkinParser* parser) { m_parser = parser; }

  void Log(std::int32_t type, const char* text, std::int32_t) override {
    if (type == Wexel::Core::kMessageInformation && !m_keepInformation) return;
    static const char* const kTypes[] = {"error", "warning", "info"};
    std::string where;
    if (m_parser) {
      where = m_parser->GetCurrentFile();
      const std::string folder = SkinDataFolder() + "/";
      if (where.rfind(folder, 0) == 0) where = where.substr(folder.size());
      where += ":" + std::to_string(m_parser->GetCurrentLine()) + ": ";
    }
    lines.push_back(std::string(kTypes[type]) + " " + where + text);
  }

  std::vector<std::string> lines;

 private:
  const Wexel::AppEngine::CSkinParser* m_parser = nullptr;
  bool m_keepInformation;
};

}  // namespace WexelTest
