// Helpers of the plot tests: a recording surface that also logs antialiasing, the lines a
// recording holds, curves that count their evaluations, and captured curves on axes.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureFunction.h"
#include "math/Function.h"
#include "tests/gui/graphics/RecordingSurface.h"

namespace Wexel::DataModel::GUIWidgets::PlotTest {

class CRecorder : public Graphics::Test::RecordingSurface {
 public:
  void SetAntialias(int mode) override { Log("SetAntialias", mode); }
  void SetLineWidth(double width) override { Log("SetLineWidth", width); }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
};

// The points of the path operations, in order: MoveTo and LineTo.
struct CPathPoint {
  bool move;
  double x, y;
};
inline std::vector<CPathPoint> PathPoints(const std::vector<std::string>& calls) {
  std::vector<CPathPoint> points;
  for (const std::string& c : calls) {
    double x, y;
    if (std::sscanf(c.c_str(), "MoveTo %lf %lf", &x, &y) == 2) points.push_back({true, x, y});
    if (std::sscanf(c.c_str(), "LineTo %lf %lf", &x, &y) == 2) points.push_back({false, x, y});
  }
  return points;
}

// A curve of a plain function that counts its evaluations; no stored content.
class CCountingCurve : public Math::IFunction {
 public:
  explicit CCountingCurve(std::function<double(double)> f, int* counter = nullptr)
      : m_f(std::move(f)), m_counter(counter) {}
  double Evaluate(double x) const override {
    if (m_counter) ++*m_counter;
    return m_f(x);
  }
  IFunction* Clone() const override { return new CCountingCurve(m_f, m_counter); }
  const char* GetTypeId() const override { return "{5E1F5A52-0C8B-4C53-9E5B-6B3D51F2C0A7}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

 private:
  std::function<double(double)> m_f;
  int* m_counter;
};

// A captured curve over x in 0..xMax and y in 0..yMax (y default yDefault).
inline std::unique_ptr<Objects::CCaptureCurve> MakeCurve(std::function<double(double)> f, double xMax,
                                                         double yMax, double yDefault = 0,
                                                         int* counter = nullptr) {
  auto curve = std::make_unique<Objects::CCaptureCurve>(new CCountingCurve(std::move(f), counter), 1);
  curve->GetInfoObject().SetXInfo(Objects::CParamInfo(kReal, 0, xMax, 0));
  curve->GetInfoObject().SetYInfo(Objects::CParamInfo(kReal, 0, yMax, yDefault));
  return curve;
}

}  // namespace Wexel::DataModel::GUIWidgets::PlotTest
