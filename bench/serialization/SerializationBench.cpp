// Cost of saving and restoring a plug-in sized state (206 parameter values) through
// the XML and memory streams, and the memory an undo step costs when one value changed.
#include "serialization/HistoryManager.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"
#include "testing/Bench.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Wexel::Serialization;

// The printed names xml_state_206 and mem_state_206 spell this number out, so they have to change
// with it.
constexpr int kParameterCount = 206;

// Parameter values under keys like the plug-in state's, with a version first.
struct CParameterState : ISerializable {
  std::vector<std::string> keys;
  std::vector<double> values;
  // Keys are built once here, so the timed loops do not pay for making strings. Values differ from
  // key to key: param5 holds 0.105.
  CParameterState() {
    for (int i = 0; i < kParameterCount; ++i) {
      keys.push_back("param" + std::to_string(i));
      values.push_back(0.001 * i + 0.1);
    }
  }
  bool SerializeTo(IWriteDataStream& s) const override {
    bool ok = s.WriteInt("version", 1);
    // The write stands before ok, so a failure does not stop the later writes, while the result is
    // true just when all of them succeeded.
    for (int i = 0; i < kParameterCount; ++i) ok = s.WriteDouble(keys[i].c_str(), values[i]) && ok;
    return ok;
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    std::int32_t version = 0;
    // A stream without a version is refused before any value is touched. The number itself is not
    // compared with anything.
    if (!s.ReadInt("version", version)) return false;
    bool ok = true;
    for (int i = 0; i < kParameterCount; ++i) ok = s.ReadDouble(keys[i].c_str(), values[i]) && ok;
    return ok;
  }
};

// The text of the last write round is the input of the read rounds, so the order of the two parts
// matters.
void XmlCases(CParameterState& state) {
  const int rounds = 200;
  std::string text;
  const double write = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) {
      CXmlDataObject xml("Preset");
      state.SerializeTo(xml);
      char* out = nullptr;
      xml.SaveToString(out);
      // The text is copied before the buffer that SaveToString hands out is freed; the caller owns
      // that buffer and releases it with delete[].
      text.assign(out);
      delete[] out;
    }
  });
  bool ok = true;
  const double read = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) {
      CXmlDataObject xml;
      ok = xml.Parse(text.c_str()) && state.DeSerializeFrom(xml) && ok;
    }
  });
  Bench::Line("xml_state_206")
      .Add("write_us", write / rounds * 1e6)
      .Add("read_us", read / rounds * 1e6)
      .Add("bytes", static_cast<double>(text.size()))
      .Add("ok", ok ? 1 : 0);
}

void MemoryCases(CParameterState& state) {
  const int rounds = 1000;
  // Lives outside the timed function because the object written last is the one that the read
  // rounds use. Each write round starts from a new, empty object.
  std::unique_ptr<CMemDataObject> mem;
  const double write = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) {
      mem = std::make_unique<CMemDataObject>();
      state.SerializeTo(*mem);
    }
  });
  bool ok = true;
  const double read = Bench::TimeBest(5, [&] {
    for (int r = 0; r < rounds; ++r) ok = state.DeSerializeFrom(*mem) && ok;
  });
  Bench::Line("mem_state_206")
      .Add("write_us", write / rounds * 1e6)
      .Add("read_us", read / rounds * 1e6)
      .Add("ok", ok ? 1 : 0);
}

// Records a state after each of 100 single changes, then undoes them all.
void UndoCase(CParameterState& state) {
  const int steps = 100;
  CIncrementalHistoryManager history(&state);
  history.SetIncrementalRestore(true);
  // The starting state is recorded before memory is measured, so its full cost is not charged to
  // the steps, and the first change has a state to be compared with.
  history.RecordState();
  const long long before = TestKit::LiveHeapBytes();
  const double record = Bench::TimeOnce([&] {
    for (int i = 0; i < steps; ++i) {
      // Each step changes another value: 100 steps touch param0 to param99 once each, as there are
      // 206 values.
      state.values[static_cast<std::size_t>(i % kParameterCount)] += 1.0;
      history.RecordState();
    }
  });
  // Read before anything is undone, while the history holds all its steps. A growth of 50000 bytes
  // would be 500 bytes per step.
  const long long after = TestKit::LiveHeapBytes();
  const double undo = Bench::TimeOnce([&] {
    while (history.CanUndo()) history.Undo();
  });
  Bench::Line("undo_step_one_change")
      .Add("bytes_per_step", static_cast<double>(after - before) / steps)
      .Add("record_us", record / steps * 1e6)
      .Add("undo_us", undo / steps * 1e6)
      .Add("steps", history.GetStepCount());
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CParameterState state;
  XmlCases(state);
  MemoryCases(state);
  // Runs last because it changes the values that the other two cases write and read.
  UndoCase(state);
  return 0;
}
