// Counts far above the items a document holds: every list reader stops at the first
// missing item, so the work and the memory follow what the document holds, and a read
// that fails leaves the object as it was. The documents are the stall table of the
// serialization benchmarks (tests/data/stall).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "math/Composition.h"
#include "math/FilterResponse.h"
#include "math/SweptValues.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"

namespace {

using namespace MathTest;
using Wexel::Containers::CNamedAttributes;
using Wexel::Serialization::CMemDataObject;
using Wexel::Serialization::CNamedAttributesDeSerializer;
using Wexel::Serialization::CNamedAttributesSerializer;
using Wexel::Serialization::IConstNamedAttributes;

// Forwards every read to a stream and counts them, nested scopes included.
class CCountingStream : public virtual IReadDataStream {
 public:
  CCountingStream(const IReadDataStream& inner, long& reads) : m_inner(inner), m_reads(reads) {}

  bool GetStreamFlag() const override { return m_inner.GetStreamFlag(); }
  bool ReadObject(const char* key, IDeSerialize& object) const override {
    ++m_reads;
    struct CNested : IDeSerialize {
      IDeSerialize& object;
      long& reads;
      CNested(IDeSerialize& o, long& r) : object(o), reads(r) {}
      bool DeSerializeFrom(const IReadDataStream& stream) override {
        CCountingStream counting(stream, reads);
        return object.DeSerializeFrom(counting);
      }
    } nested(object, m_reads);
    return m_inner.ReadObject(key, nested);
  }
  bool ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const override {
    return ++m_reads, m_inner.ReadData(key, data, size);
  }
  bool ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const override {
    return ++m_reads, m_inner.ReadData(key, data, size);
  }
  bool ReadString(const char* key, char*& text) const override {
    return ++m_reads, m_inner.ReadString(key, text);
  }
  bool ReadDouble(const char* key, double& value) const override {
    return ++m_reads, m_inner.ReadDouble(key, value);
  }
  bool ReadFloat(const char* key, float& value) const override {
    return ++m_reads, m_inner.ReadFloat(key, value);
  }
  bool ReadInt64(const char* key, std::int64_t& value) const override {
    return ++m_reads, m_inner.ReadInt64(key, value);
  }
  bool ReadInt(const char* key, std::int32_t& value) const override {
    return ++m_reads, m_inner.ReadInt(key, value);
  }
  bool ReadBool(const char* key, bool& value) const override {
    return ++m_reads, m_inner.ReadBool(key, value);
  }
  bool ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const override {
    return ++m_reads, m_inner.ReadDataInto(key, buffer, size);
  }
  const IConstNamedAttributes* GetAttributes() const override { return m_inner.GetAttributes(); }

 private:
  const IReadDataStream& m_inner;
  long& m_reads;
};

std::string Load(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Named attributes as a stream object, so that the table can read and print them.
struct CAttributesObject : ISerializable {
  CNamedAttributes set;
  bool SerializeTo(IWriteDataStream& s) const override {
    return CNamedAttributesSerializer(&set).SerializeTo(s);
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    return CNamedAttributesDeSerializer(&set).DeSerializeFrom(s);
  }
};

// A reader with a known state for each kind of document of the table.
std::unique_ptr<ISerializable> MakeReader(const std::string& name) {
  if (name.starts_with("named-values")) {
    auto object = std::make_unique<CAttributesObject>();
    object->set.SetAttribute("keep", "1");
    return object;
  }
  if (name.starts_with("memory")) {
    auto object = std::make_unique<CMemDataObject>();
    object->WriteInt("keep", 1);
    return object;
  }
  return nullptr;
}

// Reads the record "f" into object, which must be read in place.
template <class I>
bool ReadInPlace(const IReadDataStream& stream, I& object) {
  I* slot = &object;
  TRuntimeDeSerializer<I> reader(&slot);
  const bool read = stream.ReadObject("f", reader);
  EXPECT_EQ(slot, &object);
  return read;
}

// Reads a function record of the table into a function of its type with a known
// state; returns the read's result and the function's text before and after.
bool ReadFunction(const std::string& name, const IReadDataStream& stream, std::string& before,
                  std::string& after) {
  using Wexel::Audio::DSP::Functions::CFilterCascadeGainResponse;
  bool read = false;
  if (name.starts_with("swept-values")) {
    CSweptValues values;
    values.SetCapacity(4);
    values.AddValue(0, 1);
    before = WriteText(values);
    read = ReadInPlace<IFunction>(stream, values);
    after = WriteText(values);
  } else if (name.starts_with("swept-curves")) {
    CSweptCurvesFunction curves;
    curves.SetCapacity(4);
    before = WriteText(curves);
    read = ReadInPlace<IBinaryFunction>(stream, curves);
    after = WriteText(curves);
  } else if (name.starts_with("filter-cascade") || name.starts_with("composition")) {
    std::unique_ptr<IFunction> owned;
    if (name.starts_with("filter-cascade"))
      owned = std::make_unique<CFilterCascadeGainResponse>();
    else
      owned = std::make_unique<CFunctionsComposition>(2, 1);
    IFunction* function = owned.get();
    before = WriteText(*function);
    read = ReadInPlace<IFunction>(stream, *function);
    after = WriteText(*function);
  } else {
    ADD_FAILURE() << "no reader for " << name;
  }
  return read;
}

TEST(HostileCounts, StallTableReadsFollowTheItemsPresentAndFailuresChangeNothing) {
  const char* data = std::getenv("WEXEL_TEST_DATA");
  ASSERT_NE(data, nullptr);
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "stall")) {
    const std::string name = entry.path().filename().string();
    const std::string text = Load(entry.path());
    ++documents;
    for (const bool incremental : {false, true}) {
      SCOPED_TRACE(name + (incremental ? " incremental" : " complete"));
      ParsedText parsed(text, incremental);
      long reads = 0;
      const CCountingStream counting(parsed.Stream(), reads);
      bool read = false;
      std::string before, after;
      if (auto reader = MakeReader(name)) {
        before = WriteText(*reader);
        read = reader->DeSerializeFrom(counting);
        after = WriteText(*reader);
      } else {
        read = ReadFunction(name, counting, before, after);
      }
      // Each document holds a handful of items per scope; the counts claim a million.
      EXPECT_LT(reads, 1000);
      // Named attributes empty themselves when a complete list fails, as documented.
      if (!read && name.starts_with("named-values") && !incremental) {
        EXPECT_EQ(after, WriteText(CAttributesObject()));
      } else if (!read) {
        EXPECT_EQ(after, before);
      }
      // A complete document that announces items it does not hold never reads.
      if (!incremental) {
        EXPECT_FALSE(read);
      }
    }
  }
  EXPECT_GE(documents, 7);
}

}  // namespace
