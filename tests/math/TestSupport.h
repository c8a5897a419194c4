// Helpers of the function tests: XML round trips of typed-object records, and a
// function that counts its instances and evaluations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "math/Function.h"
#include "math/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

namespace MathTest {

using namespace Wexel::Math;
using Wexel::Serialization::CTypeSerializer;
using Wexel::Serialization::CXmlBaseDataObject;
using Wexel::Serialization::CXmlDataObject;
using Wexel::Serialization::TRuntimeDeSerializer;

// The compact XML text of a document whose root holds object's items.
inline std::string WriteText(const ISerialize& object, bool* ok = nullptr) {
  CXmlDataObject document("Root");
  const bool written = object.SerializeTo(document);
  if (ok) *ok = written;
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::string result(text ? text : "");
  delete[] text;
  return result;
}

// The text of a record of object under key "f".
inline std::string WriteRecord(const ITypeSerializable* object) {
  struct Wrapper : ISerialize {
    const ITypeSerializable* object;
    bool SerializeTo(IWriteDataStream& stream) const override {
      CTypeSerializer record(object);
      return stream.WriteObject("f", record);
    }
  } wrapper;
  wrapper.object = object;
  bool ok = false;
  std::string text = WriteText(wrapper, &ok);
  EXPECT_TRUE(ok);
  return text;
}

// A parsed document read as a full or an incremental stream.
class ParsedText {
 public:
  ParsedText(const std::string& text, bool incremental)
      : m_parsed(m_document.Parse(text.c_str())),
        m_stream(m_document.GetRootElement(), Wexel::Serialization::kXmlAttributeMode, nullptr, incremental) {
    EXPECT_TRUE(m_parsed) << text;
  }
  const IReadDataStream& Stream() const { return m_stream; }

 private:
  CXmlDataObject m_document;
  bool m_parsed;
  CXmlBaseDataObject m_stream;
};

// Reads the record under "f" of text into slot; returns the reader's result.
template <class I>
bool ReadRecord(const std::string& text, I*& slot, bool incremental = false) {
  ParsedText parsed(text, incremental);
  TRuntimeDeSerializer<I> reader(&slot);
  return parsed.Stream().ReadObject("f", reader);
}

// Reads object's items from text.
inline bool ReadText(const std::string& text, IDeSerialize& object, bool incremental = false) {
  ParsedText parsed(text, incremental);
  return object.DeSerializeFrom(parsed.Stream());
}

// Equal values, NaN equal to NaN and signed zeros told apart.
inline bool SameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Counts live instances and evaluations; evaluates to its value plus x.
class CCountingFunction : public virtual IFunction {
 public:
  static inline int s_live = 0;
  static inline int s_evaluations = 0;

  explicit CCountingFunction(double value = 0) : m_value(value) { ++s_live; }
  CCountingFunction(const CCountingFunction& other) : m_value(other.m_value) { ++s_live; }
  ~CCountingFunction() override { --s_live; }

  double Evaluate(double x) const override {
    ++s_evaluations;
    return m_value + x;
  }
  IFunction* Clone() const override { return new CCountingFunction(*this); }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-00000000C0DE}"; }
  bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("value", m_value); }
  bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadDouble("value", m_value); }

 private:
  double m_value;
};

}  // namespace MathTest
