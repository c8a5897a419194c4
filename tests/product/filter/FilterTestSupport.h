// Helpers of the filter tests: the debug lines a component writes, streams that hold
// part of a state, and a round trip through an XML document printed as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace FilterTest {

// Collects the debug lines written while it lives.
class DebugCapture {
 public:
  DebugCapture() { Wexel::System::SetDebugSink(&Collect, this, &m_previous, &m_previousContext); }
  ~DebugCapture() { Wexel::System::SetDebugSink(m_previous, m_previousContext); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  const std::vector<std::string>& Lines() const { return m_lines; }
  std::vector<std::string> Take() { return std::move(m_lines); }

 private:
  static void Collect(const char* line, void* context) {
    static_cast<DebugCapture*>(context)->m_lines.push_back(line);
  }

  std::vector<std::string> m_lines;
  Wexel::System::DebugSink m_previous = nullptr;
  void* m_previousContext = nullptr;
};

// A memory stream that says it holds a partial snapshot.
class PartialStream : public Wexel::Serialization::CMemDataObject {
 public:
  bool GetStreamFlag() const override { return true; }
};

// Writes object into an XML document, prints it and parses the text into a new one.
template <class T>
std::unique_ptr<Wexel::Serialization::CXmlDataObject> ThroughXmlText(const T& object) {
  Wexel::Serialization::CXmlDataObject written("State");
  if (!object.SerializeTo(written)) return nullptr;
  char* text = nullptr;
  if (!written.SaveToString(text)) return nullptr;
  auto read = std::make_unique<Wexel::Serialization::CXmlDataObject>("State");
  const bool parsed = read->Parse(text);
  delete[] text;
  return parsed ? std::move(read) : nullptr;
}

}  // namespace FilterTest
