#include "math/FilterResponse.h"

#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>

#include "serialization/StreamSupport.h"

namespace Wexel::Audio::DSP::Functions {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInverseTwoPi = 0.15915494309189535;

// The angle of (u, v) in turns, in [0, 1); 0 at the origin or for NaN.
double Turns(double u, double v) noexcept {
  const double m = std::hypot(u, v);
  if (m == 0.0 || std::isnan(m)) return 0.0;
  // Rounding can put |u| / m a hair above 1, where acos has no value.
  const double c = std::clamp(u / m, -1.0, 1.0);
  const double t = std::acos(c) * kInverseTwoPi;
  return v >= 0.0 ? t : 1.0 - t;
}

// The angular frequency of x hertz, held at half the sample rate (NaN counts as above).
double ClampedOmega(double x, double invSampleRate) noexcept {
  const double r = x * invSampleRate;
  return kTwoPi * (r < 0.5 ? r : 0.5);
}

// Reads one coefficient: a missing key resets it to its default in a full stream.
bool ReadCoefficient(const IReadDataStream& stream, const char* key, double& field, double fallback) {
  double value = 0;
  if (stream.ReadDouble(key, value)) {
    field = value;
    return true;
  }
  if (!stream.GetStreamFlag()) field = fallback;
  return false;
}

}  // namespace

// Biquads ------------------------------------------------------------------------------

bool CBiquadFrequencyResponse::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteDouble("inputCoeff0", m_b0);
  ok = stream.WriteDouble("inputCoeff1", m_b1) && ok;
  ok = stream.WriteDouble("inputCoeff2", m_b2) && ok;
  ok = stream.WriteDouble("outputCoeff1", m_a1) && ok;
  ok = stream.WriteDouble("outputCoeff2", m_a2) && ok;
  ok = stream.WriteDouble("invSampleRate", m_invSampleRate) && ok;
  return ok;
}

bool CBiquadFrequencyResponse::DeSerializeFrom(const IReadDataStream& stream) {
  bool ok = ReadCoefficient(stream, "inputCoeff0", m_b0, 1.0);
  ok = ReadCoefficient(stream, "inputCoeff1", m_b1, 0.0) && ok;
  ok = ReadCoefficient(stream, "inputCoeff2", m_b2, 0.0) && ok;
  ok = ReadCoefficient(stream, "outputCoeff1", m_a1, 0.0) && ok;
  ok = ReadCoefficient(stream, "outputCoeff2", m_a2, 0.0) && ok;
  ok = ReadCoefficient(stream, "invSampleRate", m_invSampleRate, 0.0) && ok;
  return ok || stream.GetStreamFlag();
}

double CBiquadGain::Evaluate(double x) const {
  const double w = ClampedOmega(x, m_invSampleRate);
  const double c1 = std::cos(w), s1 = std::sin(w);
  const double c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  const double nr = m_b0 + m_b1 * c1 + m_b2 * c2;
  const double ni = m_b1 * s1 + m_b2 * s2;
  const double dr = 1.0 - m_a1 * c1 - m_a2 * c2;
  const double di = m_a1 * s1 + m_a2 * s2;
  return std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
}

double CBiquadPhaseShift::Evaluate(double x) const {
  const double r = x * m_invSampleRate;
  if (r > 0.5) return 0.0;
  const double w = kTwoPi * r;
  const double c1 = std::cos(w), s1 = std::sin(w);
  const double c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  // (u, v) are the conjugates of numerator and denominator at z = e^jw, so the
  // difference of their angles is minus the phase of H.
  const double numerator = Turns(m_b0 + m_b1 * c1 + m_b2 * c2, m_b1 * s1 + m_b2 * s2);
  const double denominator = Turns(1.0 - m_a1 * c1 - m_a2 * c2, -(m_a1 * s1 + m_a2 * s2));
  return numerator - denominator;
}

// First-order sections -------------------------------------------------------------------

bool CMonoQuadFrequencyResponse::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteDouble("inputCoeff0", m_b0);
  ok = stream.WriteDouble("inputCoeff1", m_b1) && ok;
  ok = stream.WriteDouble("outputCoeff1", m_a1) && ok;
  ok = stream.WriteDouble("invSampleRate", m_invSampleRate) && ok;
  return ok;
}

bool CMonoQuadFrequencyResponse::DeSerializeFrom(const IReadDataStream& stream) {
  bool ok = ReadCoefficient(stream, "inputCoeff0", m_b0, 0.0);
  ok = ReadCoefficient(stream, "inputCoeff1", m_b1, 0.0) && ok;
  ok = ReadCoefficient(stream, "outputCoeff1", m_a1, 0.0) && ok;
  ok = ReadCoefficient(stream, "invSampleRate", m_invSampleRate, 0.0) && ok;
  return ok || stream.GetStreamFlag();
}

double CMonoQuadGain::Evaluate(double x) const {
  const double w = ClampedOmega(x, m_invSampleRate);
  const double c = std::cos(w), s = std::sin(w);
  const double nr = m_b0 + m_b1 * c;
  const double ni = m_b1 * s;
  const double dr = 1.0 - m_a1 * c;
  const double di = m_a1 * s;
  return std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
}

double CMonoQuadPhaseShift::Evaluate(double x) const {
  const double r = x * m_invSampleRate;
  if (r > 0.5) return 0.0;
  const double w = kTwoPi * r;
  const double c = std::cos(w), s = std::sin(w);
  return Turns(m_b0 + m_b1 * c, m_b1 * s) - Turns(1.0 - m_a1 * c, -(m_a1 * s));
}

// Cascades -----------------------------------------------------------------------------------

namespace {

class CStagesWriter : public virtual Serialization::ISerialize {
 public:
  explicit CStagesWriter(const CFilterCascadeGainResponse::Stages& stages) noexcept : m_stages(stages) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    const std::int32_t count = m_stages.GetCount();
    bool ok = stream.WriteInt("filterCount", count);
    for (std::int32_t i = 0; i < count; ++i) {
      ok = stream.WriteObject(Serialization::IndexedKey("filter", i).CStr(), m_stages[i]) && ok;
    }
    return ok;
  }

 private:
  const CFilterCascadeGainResponse::Stages& m_stages;
};

class CStagesReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CStagesReader(CFilterCascadeGainResponse::Stages& stages) noexcept : m_stages(stages) {}
  // The stages are read into a new list that replaces the current one only when every
  // stage was read (a missing stage of an incremental stream keeps the current one),
  // so a count far above the stages present costs nothing and leaves nothing behind.
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    m_entered = true;
    const bool incremental = stream.GetStreamFlag();
    const std::int32_t current = m_stages.GetCount();
    std::int32_t count = current;
    if (stream.ReadInt("filterCount", count)) {
      if (!Serialization::IsAcceptableCount(count)) return false;
    } else if (!incremental) {
      return false;
    }
    std::vector<CBiquadGain> staged;
    for (std::int32_t i = 0; i < count; ++i) {
      staged.push_back(i < current ? m_stages[i] : CBiquadGain());
      if (!stream.ReadObject(Serialization::IndexedKey("filter", i).CStr(), staged.back()) &&
          !(incremental && i < current))
        return false;
    }
    m_stages.Resize(count, true);
    for (std::int32_t i = 0; i < count; ++i) m_stages[i] = staged[static_cast<std::size_t>(i)];
    return true;
  }

  // False when the stream had no object to read.
  bool HasEntered() const noexcept { return m_entered; }

 private:
  CFilterCascadeGainResponse::Stages& m_stages;
  bool m_entered = false;
};

}  // namespace

double CFilterCascadeGainResponse::Evaluate(double x) const {
  double gain = m_useOddStage ? m_oddStage.Evaluate(x) : 1.0;
  for (std::int32_t i = 0; i < m_stages.GetCount(); ++i) gain *= m_stages[i].Evaluate(x);
  return gain;
}

bool CFilterCascadeGainResponse::SerializeTo(IWriteDataStream& stream) const {
  const CStagesWriter stages(m_stages);
  bool ok = stream.WriteObject("biquads", stages);
  ok = stream.WriteBool("useOddStage", m_useOddStage) && ok;
  ok = stream.WriteObject("oddFilter", m_oddStage) && ok;
  return ok;
}

bool CFilterCascadeGainResponse::DeSerializeFrom(const IReadDataStream& stream) {
  // Read into a copy, so that a failed read leaves this object as it was.
  CFilterCascadeGainResponse staged(*this);
  if (!staged.ReadFrom(stream)) return false;
  std::swap(m_stages, staged.m_stages);
  m_useOddStage = staged.m_useOddStage;
  m_oddStage = staged.m_oddStage;
  return true;
}

bool CFilterCascadeGainResponse::ReadFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  CStagesReader stages(m_stages);
  const bool stagesOk = stream.ReadObject("biquads", stages);
  // A full stream without the list means no stages.
  if (!stagesOk && !incremental && !stages.HasEntered()) m_stages.Resize(0, true);
  bool useOddStage = false;
  const bool flagOk = stream.ReadBool("useOddStage", useOddStage);
  if (flagOk) {
    m_useOddStage = useOddStage;
  } else if (!incremental) {
    m_useOddStage = false;
  }
  const bool oddOk = stream.ReadObject("oddFilter", m_oddStage);
  if (!oddOk && !incremental) m_oddStage = CMonoQuadGain();
  return (stagesOk && flagOk && oddOk) || incremental;
}

}  // namespace Wexel::Audio::DSP::Functions
