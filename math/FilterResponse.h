// Response curves of digital filter sections as functions of the frequency in hertz,
// made by the object factory and given their coefficients by reading a stream.
#pragma once

#include "core/DynamicVector.h"
#include "math/Function.h"

namespace Wexel::Audio::DSP::Functions {

using Math::IFunction;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;

// The coefficients of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2) and the
// reciprocal of its sample rate in seconds. The output coefficients enter with a minus
// sign in the gain and in the phase alike, so both curves describe one filter. Gains
// are linear; phase shifts are in turns.
class CBiquadFrequencyResponse : public virtual IFunction {
 public:
  // "inputCoeff0" .. "inputCoeff2", "outputCoeff1", "outputCoeff2", "invSampleRate".
  bool SerializeTo(IWriteDataStream& stream) const override;
  // A missing key takes its default (b0 1, the others 0) in a full stream and keeps
  // the field in an incremental one; true when all were read, else the incremental flag.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

 protected:
  double m_b0 = 1.0;
  double m_b1 = 0.0;
  double m_b2 = 0.0;
  double m_a1 = 0.0;
  double m_a2 = 0.0;
  double m_invSampleRate = 0.0;
};

// |H| at the frequency x; above half the sample rate, the value at half the sample rate.
class CBiquadGain final : public CBiquadFrequencyResponse {
 public:
  static constexpr const char* ClassId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
  double Evaluate(double x) const override;
  const char* GetTypeId() const override { return ClassId; }
  IFunction* Clone() const override { return new CBiquadGain(*this); }
};

// Minus the phase of H at the frequency x, in turns, between -1 and 1 (a difference
// of two angles each in [0, 1)); 0 above half the sample rate.
class CBiquadPhaseShift final : public CBiquadFrequencyResponse {
 public:
  static constexpr const char* ClassId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
  double Evaluate(double x) const override;
  const char* GetTypeId() const override { return ClassId; }
  IFunction* Clone() const override { return new CBiquadPhaseShift(*this); }
};

// The coefficients of H(z) = (b0 + b1 z^-1) / (1 - a1 z^-1); every default is 0, b0
// included.
class CMonoQuadFrequencyResponse : public virtual IFunction {
 public:
  // "inputCoeff0", "inputCoeff1", "outputCoeff1", "invSampleRate".
  bool SerializeTo(IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const IReadDataStream& stream) override;

 protected:
  double m_b0 = 0.0;
  double m_b1 = 0.0;
  double m_a1 = 0.0;
  double m_invSampleRate = 0.0;
};

class CMonoQuadGain final : public CMonoQuadFrequencyResponse {
 public:
  static constexpr const char* ClassId = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";
  double Evaluate(double x) const override;
  const char* GetTypeId() const override { return ClassId; }
  IFunction* Clone() const override { return new CMonoQuadGain(*this); }
};

class CMonoQuadPhaseShift final : public CMonoQuadFrequencyResponse {
 public:
  static constexpr const char* ClassId = "{48B0C70A-D795-4688-B588-A030C7283963}";
  double Evaluate(double x) const override;
  const char* GetTypeId() const override { return ClassId; }
  IFunction* Clone() const override { return new CMonoQuadPhaseShift(*this); }
};

// The product of the stages' gains, times the odd stage's gain when it is used.
class CFilterCascadeGainResponse final : public virtual IFunction {
 public:
  static constexpr const char* ClassId = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";
  using Stages = Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  double Evaluate(double x) const override;
  const char* GetTypeId() const override { return ClassId; }
  IFunction* Clone() const override { return new CFilterCascadeGainResponse(*this); }
  // "biquads" ("filterCount", "filter0", ...), "useOddStage", "oddFilter".
  bool SerializeTo(IWriteDataStream& stream) const override;
  // A stage count that is negative or beyond the stream limit, or a stage missing from
  // a full stream, fails the read; a full stream without "biquads" or "oddFilter"
  // resets them. A failed read changes nothing.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  int GetStageCount() const noexcept { return m_stages.GetCount(); }

 private:
  bool ReadFrom(const IReadDataStream& stream);

  Stages m_stages;
  bool m_useOddStage = false;
  CMonoQuadGain m_oddStage;
};

}  // namespace Wexel::Audio::DSP::Functions
