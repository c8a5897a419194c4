// Streams for the tests: an XML document built from text, and a view of a stream
// that reports the current-format flag (the form of partial undo snapshots).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml2.h>

#include "core/CharString.h"
#include "core/Command.h"
#include "serialization/DataStream.h"
#include "serialization/XmlDataObject.h"

namespace PluginTest {

using namespace Wexel::Serialization;

class CCurrentFormatView : public virtual IReadDataStream {
 public:
  explicit CCurrentFormatView(const IReadDataStream& inner) : m_inner(inner) {}
  bool GetStreamFlag() const override { return true; }
  bool ReadObject(const char* k, IDeSerialize& o) const override { return m_inner.ReadObject(k, o); }
  bool ReadData(const char* k, std::uint8_t*& d, std::uint64_t& s) const override {
    return m_inner.ReadData(k, d, s);
  }
  bool ReadData(const char* k, std::uint8_t*& d, std::int32_t& s) const override {
    return m_inner.ReadData(k, d, s);
  }
  bool ReadString(const char* k, char*& t) const override { return m_inner.ReadString(k, t); }
  bool ReadDouble(const char* k, double& v) const override { return m_inner.ReadDouble(k, v); }
  bool ReadFloat(const char* k, float& v) const override { return m_inner.ReadFloat(k, v); }
  bool ReadInt64(const char* k, std::int64_t& v) const override { return m_inner.ReadInt64(k, v); }
  bool ReadInt(const char* k, std::int32_t& v) const override { return m_inner.ReadInt(k, v); }
  bool ReadBool(const char* k, bool& v) const override { return m_inner.ReadBool(k, v); }
  bool ReadDataInto(const char* k, std::uint8_t* b, std::uint64_t& s) const override {
    return m_inner.ReadDataInto(k, b, s);
  }
  const IConstNamedAttributes* GetAttributes() const override { return m_inner.GetAttributes(); }

 private:
  const IReadDataStream& m_inner;
};

// A current-format document whose nested objects carry the flag too.
struct CSnapshotDocument {
  explicit CSnapshotDocument(const std::string& text) {
    document.Parse(text.c_str());
    stream = std::make_unique<CXmlBaseDataObject>(document.RootElement(), kXmlAttributeMode, nullptr, true);
  }
  tinyxml2::XMLDocument document;
  std::unique_ptr<CXmlBaseDataObject> stream;
};

inline std::string ToText(const CXmlDataObject& document) {
  char* text = nullptr;
  if (!document.SaveToString(text)) return {};
  std::string result(text);
  delete[] text;
  return result;
}

// Counts notifications of one provider.
struct CCounter : Wexel::Core::ICommand {
  int count = 0;
  void Execute() override { ++count; }
};

}  // namespace PluginTest
