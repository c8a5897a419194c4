// The keyed streams a saved form travels through in these tests: an XML document printed
// to text and parsed again, and the memory stream; either read completely or through a view
// that sets the incremental flag on every nested scope too.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace HostTest {

using namespace Wexel::Serialization;

class CIncrementalView : public virtual IReadDataStream {
 public:
  explicit CIncrementalView(const IReadDataStream& inner) : m_inner(inner) {}
  bool GetStreamFlag() const override { return true; }
  bool ReadObject(const char* k, IDeSerialize& o) const override {
    CNested nested(o);
    return m_inner.ReadObject(k, nested);
  }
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
  struct CNested : IDeSerialize {
    explicit CNested(IDeSerialize& o) : object(o) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override {
      return object.DeSerializeFrom(CIncrementalView(stream));
    }
    IDeSerialize& object;
  };
  const IReadDataStream& m_inner;
};

// Items written by a function, as an object.
struct CWriter : ISerialize {
  explicit CWriter(std::function<void(IWriteDataStream&)> f) : write(std::move(f)) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    write(stream);
    return true;
  }
  std::function<void(IWriteDataStream&)> write;
};

enum class StreamKind { XmlText, Memory };
inline const char* Name(StreamKind kind) { return kind == StreamKind::XmlText ? "xml" : "memory"; }

// Writes what writer writes into a stream of the kind and hands the stream to read, directly
// or through the incremental view.
inline bool WriteThenRead(StreamKind kind, const ISerialize& writer, bool incremental,
                          const std::function<bool(const IReadDataStream&)>& read) {
  auto run = [&](const IReadDataStream& stream) {
    return incremental ? read(CIncrementalView(stream)) : read(stream);
  };
  if (kind == StreamKind::Memory) {
    CMemDataObject memory;
    writer.SerializeTo(memory);
    return run(memory);
  }
  CXmlDataObject written("State");
  writer.SerializeTo(written);
  char* text = nullptr;
  if (!written.SaveToString(text)) return false;
  CXmlDataObject parsed("State");
  const bool ok = parsed.Parse(text);
  delete[] text;
  return ok && run(parsed);
}

}  // namespace HostTest
