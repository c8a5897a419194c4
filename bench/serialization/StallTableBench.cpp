// Time to load (parse and read) each document of the stall table: counts far above the
// items present (tests/data/stall), and documents just under 1 MB whose long lists are
// all present. Every document must load or fail in well under 50 ms.
#include "math/Composition.h"
#include "math/FilterResponse.h"
#include "math/SweptValues.h"
#include "math/TypeSerializer.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "testing/Bench.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Wexel::Serialization;
using Wexel::Audio::DSP::Functions::CFilterCascadeGainResponse;
using Wexel::Math::CFunctionsComposition;
using Wexel::Math::CSweptCurvesFunction;
using Wexel::Math::CSweptValues;
using Wexel::Math::IBinaryFunction;
using Wexel::Math::IFunction;

// The name does more than label the output: its prefix tells Load which kind of object the text
// holds. For files it is the file name without the extension.
struct CDocument {
  std::string name;
  std::string text;
};

std::vector<CDocument> LoadTable() {
  std::vector<CDocument> table;
  // The directory comes from the build as a macro. If it does not exist, the iterator throws and
  // the run ends there.
  for (const auto& entry : std::filesystem::directory_iterator(WEXEL_STALL_DIR)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    table.push_back({entry.path().stem().string(), text.str()});
  }
  // Directory order is unspecified, so the sort keeps the output in the same order from run to
  // run.
  std::sort(table.begin(), table.end(),
            [](const CDocument& a, const CDocument& b) { return a.name < b.name; });
  return table;
}

// A memory stream of n items whose ids and values are all there.
std::string MemoryDocument(int kIds) {
  // The identifiers are attributes of one element and the values are child elements of another, so
  // the two strings grow side by side and are joined at the end. For two items, id0 and id1 name
  // k0 and k1, whose values are 0 and 1.
  std::string ids = "<Root><ids idCount=\"" + std::to_string(kIds) + "\"";
  std::string data = "<data>";
  for (int i = 0; i < kIds; ++i) {
    ids += " id" + std::to_string(i) + "=\"k" + std::to_string(i) + "\"";
    data += "<k" + std::to_string(i) + " type=\"Int32\" value=\"" + std::to_string(i) + "\"/>";
  }
  return ids + "/>" + data + "</data></Root>";
}

// A swept recording of n points, all there.
std::string SweptDocument(int kSamples) {
  std::string values = "<values valueCount=\"" + std::to_string(kSamples) + "\"";
  std::string times = "<times timeCount=\"" + std::to_string(kSamples) + "\"";
  for (int i = 0; i < kSamples; ++i) {
    values += " value" + std::to_string(i) + "=\"1\"";
    times += " time" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  // Copied into a string within this statement, because the object returned by ContentKey is a
  // temporary. The key names the element that encloses the record's content.
  const std::string key = ContentKey(CSweptValues::ClassId).CStr();
  // The mask is the point count less one, which has all its low bits set just for a power of two:
  // 1024 gives 1023. Both callers pass a power of two, and new sizes should too. The values and
  // times tags are still open at this point and are closed here.
  return "<Root><f isNull=\"0\" type=\"" + std::string(CSweptValues::ClassId) + "\"><" + key +
         " version=\"1\" currentIndex=\"0\" mask=\"" + std::to_string(kSamples - 1) +
         "\" pointsCount=\"1\" duration=\"1\" pointsPerSecond=\"1\" defaultValue=\"0\">" + values + "/>" +
         times + "/></" + key + "></f></Root>";
}

// Long lists: within the parser's budget they load, beyond it (about 1 MB of list
// items on one element) they are refused before parsing.
void AddWideDocuments(std::vector<CDocument>& table) {
  // The names begin with prefixes that Load knows; another prefix would have no reader.
  table.push_back({"memory-1900", MemoryDocument(1900)});
  table.push_back({"memory-wide", MemoryDocument(24000)});
  table.push_back({"swept-values-1024", SweptDocument(1024)});
  table.push_back({"swept-values-wide", SweptDocument(1 << 15)});

  // Here the length is in child elements, 20000 of them with two attributes each, and not in a
  // long attribute list on one element as in the documents above.
  constexpr int kPairs = 20000;
  std::string pairs = "<Root><namedValues itemCount=\"" + std::to_string(kPairs) + "\">";
  for (int i = 0; i < kPairs; ++i)
    pairs += "<item" + std::to_string(i) + " name=\"n" + std::to_string(i) + "\" value=\"v\"/>";
  table.push_back({"named-values-wide", pairs + "</namedValues></Root>"});
}

// Wraps a bare attribute set as a serializable object, so that Load can read it the same way as a
// memory stream.
struct CAttributesObject : ISerializable {
  Wexel::Containers::CNamedAttributes set;
  bool SerializeTo(IWriteDataStream& s) const override {
    return CNamedAttributesSerializer(&set).SerializeTo(s);
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    return CNamedAttributesDeSerializer(&set).DeSerializeFrom(s);
  }
};

template <class I>
bool ReadRecordInPlace(const IReadDataStream& stream, I& object) {
  // The reader takes the address of a pointer, and this one already points at the caller's object,
  // so there is an object to read into from the start. The name f below is the element
  // SweptDocument writes under the root.
  I* slot = &object;
  TRuntimeDeSerializer<I> reader(&slot);
  return stream.ReadObject("f", reader);
}

// Parses the document and reads it into a fresh object of its kind.
bool Load(const CDocument& document, bool incremental) {
  // Declared before the stream, which works on its root element, so the parsed tree outlives the
  // reading. A text the parser refuses ends here and counts as not loaded.
  CXmlDataObject xml;
  if (!xml.Parse(document.text.c_str(), document.text.size())) return false;
  const CXmlBaseDataObject stream(xml.GetRootElement(), kXmlAttributeMode, nullptr, incremental);
  const std::string& name = document.name;
  // The choice goes by prefix, so memory-1900 and memory-wide share a reader. Each branch fills a
  // new object and drops it, since just the result and the time matter.
  if (name.starts_with("named-values")) return CAttributesObject().DeSerializeFrom(stream);
  if (name.starts_with("memory")) return CMemDataObject().DeSerializeFrom(stream);
  if (name.starts_with("swept-values")) {
    CSweptValues values;
    return ReadRecordInPlace<IFunction>(stream, values);
  }
  // The prefixes from here on have no generated document, so they serve the files of the table
  // directory.
  if (name.starts_with("swept-curves")) {
    CSweptCurvesFunction curves;
    return ReadRecordInPlace<IBinaryFunction>(stream, curves);
  }
  if (name.starts_with("filter-cascade")) {
    CFilterCascadeGainResponse cascade;
    return ReadRecordInPlace<IFunction>(stream, cascade);
  }
  if (name.starts_with("composition")) {
    CFunctionsComposition composition(2, 1);
    return ReadRecordInPlace<IFunction>(stream, composition);
  }
  std::printf("no reader for %s\n", name.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  std::vector<CDocument> table = LoadTable();
  // Added after the sort, so the generated documents come last in the output.
  AddWideDocuments(table);
  double slowest = 0;
  for (const CDocument& document : table) {
    // Each document is loaded through both kinds of stream, giving two lines with the same name
    // that differ in the stream field.
    for (const bool incremental : {false, true}) {
      bool loaded = false;
      // Covers parsing, reading and freeing the tree and the object, as all of them live inside
      // Load.
      const double seconds = Bench::TimeBest(3, [&] { loaded = Load(document, incremental); });
      // Keeps the largest of the best times over all documents and both streams. It is reported at
      // the end and does not affect the exit code.
      slowest = std::max(slowest, seconds);
      Bench::Line("stall_" + document.name)
          .Add("stream", incremental ? "incremental" : "complete")
          .Add("bytes", static_cast<double>(document.text.size()))
          .Add("loaded", loaded ? 1.0 : 0.0)
          .Add("ms", seconds * 1e3);
    }
  }
  Bench::Line("stall_table").Add("documents", static_cast<double>(table.size())).Add("max_ms", slowest * 1e3);
  return 0;
}
