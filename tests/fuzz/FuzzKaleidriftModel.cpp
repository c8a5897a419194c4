// The Kaleidrift model reader: the input is a model file, read into a model made for its
// parameters; a model that loads is drawn from once, and every drawn value is a number.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "product/filter/KaleidriftModel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Qoravel::Kaleidrift;

namespace {
void Quiet(const char*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetKaleidriftMessageSink(&Quiet, nullptr);
  KaleidriftModel* model = KaleidriftModelCreate(8, 0);
  const std::uint64_t parameters = KaleidriftModelLoad(data, size, model);
  if (KaleidriftModelIsLoaded(model) && parameters <= 64) {
    std::vector<float> values(parameters, 0.0f);
    KaleidriftModelRandomise(values.data(), nullptr, 2, false, model);
    for (float v : values)
      if (!std::isfinite(v)) std::abort();
  }
  KaleidriftModelFree(model);
  return 0;
}
