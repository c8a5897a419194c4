// Costs of the published values read by the audio thread, and of a plug-in-sized model
// state written to and read from XML with its metadata.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/MTRefCountCaptureObjectFactory.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureSerializerBuilder.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "math/Constant.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"
#include "testing/Bench.h"

using namespace Wexel;

namespace {

using CCurveValue =
    Audio::Plugin::TMTRefCountCaptureObjectFactory<const Math::IFunction&, DataModel::IConstCurveInfo,
                                                   DataModel::Objects::CCurveInfo>;

// One curve serves both measurements: first takes with no rival thread, then publishing while a
// second thread takes without pause.
void BenchPublishAndTake() {
  System::CCriticalSection lock;
  CCurveValue curve(&lock);
  curve.SetValue(Math::CConstantFunction(0));
  constexpr int kCount = 200000;

  // Reader cost alone: a take after each publishing, on one thread.
  CCurveValue::ItemPtr snapshot;
  double takeSeconds = 0;
  for (int i = 0; i < kCount; ++i) {
    curve.SetValue(Math::CConstantFunction(i));
    // The publishing stays outside the timed call, so its cost is left out of the sum, and each
    // take comes right after a new value. The snapshot outlives the loop, so a take starts with
    // the previous one's result still in hand.
    takeSeconds += Bench::TimeOnce([&] { Bench::Keep(curve.TryTakeChanged(snapshot)); });
  }
  Bench::Line("published_value_take").Add("ns", takeSeconds / kCount * 1e9);

  // Writer cost while a reader thread takes continuously.
  std::atomic<bool> running{true};
  std::atomic<long> takes{0};
  std::thread reader([&] {
    CCurveValue::ItemPtr mine;
    while (running.load(std::memory_order_acquire)) {
      // Relaxed counting is enough because the total is read after the join, which already orders
      // it behind the reader's additions.
      if (curve.TryTakeChanged(mine)) takes.fetch_add(1, std::memory_order_relaxed);
    }
  });
  const double publishSeconds = Bench::TimeOnce([&] {
    for (int i = 0; i < kCount; ++i) curve.SetValue(Math::CConstantFunction(i));
  });
  // The flag must be cleared before the join, or the reader would loop for ever. The join must
  // come before takes is read and before the locals the thread refers to are destroyed.
  running = false;
  reader.join();
  // A taken_ratio of 0.25 would mean 50000 successful takes for the 200000 values published.
  Bench::Line("published_value_publish")
      .Add("ns", publishSeconds / kCount * 1e9)
      .Add("taken_ratio", double(takes.load()) / kCount)
      .Add("pending", double(curve.GetPendingCount()));
}

// 206 parameters, as many as the plug-in's state holds.
struct CModel {
  // Owns the serializers; root is handed their raw pointers.
  std::vector<std::unique_ptr<Runtime::CDynamicObject>> objects;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
  DataModel::CObjectsGroup root;

  CModel() {
    const DataModel::CCaptureSerializerBuilder builder(&DataModel::CDataModelPersistencyPolicy::Default());
    for (int i = 0; i < 206; ++i) {
      // Allocated singly so that the address given to the serializer stays valid when params grows
      // and moves its pointers.
      auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
      param->GetInfoObject().SetMax(1);
      // The values run from 0 to 205/206, about 0.995, within the maximum of 1 set just before.
      param->SetValue(i / 206.0);
      objects.emplace_back(builder.BuildParamSerializer(param.get(), 0));
      root.Add(("param" + std::to_string(i)).c_str(), objects.back().get());
      params.push_back(std::move(param));
    }
  }
};

// Saving has to come first: loading parses the text left by the last save, and reads it back into
// the same model.
void BenchModelState() {
  CModel model;
  Containers::CNamedAttributes preset;
  preset.SetAttribute(Serialization::kApplicativeContext, Serialization::kContextPreset);
  std::string text;
  const double save = Bench::TimeBest(20, [&] {
    Serialization::CXmlDataObject document("Preset");
    document.SetAttributes(&preset);
    DataModel::WriteGroupContent(document, model.root, &DataModel::CDataModelPersistencyPolicy::Default());
    char* printed = nullptr;
    document.SaveToString(printed);
    // The copy into text and the release of the printed buffer, which the caller must delete, both
    // count in the save time.
    text = printed;
    delete[] printed;
  });
  const double load = Bench::TimeBest(20, [&] {
    Serialization::CXmlDataObject document;
    document.Parse(text.c_str());
    document.SetAttributes(&preset);
    DataModel::ReadGroupContent(document, model.root, &DataModel::CDataModelPersistencyPolicy::Default());
  });
  Bench::Line("model_state_206_params")
      .Add("save_ms", save * 1e3)
      .Add("load_ms", load * 1e3)
      .Add("bytes", double(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  BenchPublishAndTake();
  BenchModelState();
  return 0;
}
