// The base of an AAX effect's per-instance object: it keeps the effect's parameters and answers
// the host's parameter calls, saves their values as its own chunk, hands registered parameter
// values to the process procedure as packets and counts the plug-in's changes. A host
// initialises it with its controller, transport and automation delegate, which reach
// EffectInit.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/aax/AAXChunk.h"
#include "platform/aax/AAXController.h"
#include "platform/aax/AAXParameter.h"
#include "platform/aax/AAXTransport.h"

// The chunk of saved parameter values that the base keeps.
constexpr AAX_CTypeID AAX_PARAMETER_STATE_CHUNK_ID = AAX_FourCharCode("elck");

class AAX_CEffectParameters {
 public:
  AAX_CEffectParameters() = default;
  AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
  AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;
  virtual ~AAX_CEffectParameters() = default;

  // The host's start: controller and automation may be null only in tests; transport may be null.
  AAX_Result Initialize(AAX_IController* controller, AAX_ITransport* transport,
                        AAX_IAutomationDelegate* automation);
  virtual AAX_Result Uninitialize();
  virtual AAX_Result EffectInit() = 0;

  // Parameters, by index in the order added or by identifier.
  AAX_Result GetNumberOfParameters(std::int32_t* count) const;
  AAX_Result GetParameterIDFromIndex(std::int32_t index, std::string* id) const;
  AAX_IParameter* GetParameter(const char* id) const;
  AAX_Result GetParameterNameOfLength(const char* id, std::string* name, std::int32_t maxChars) const;
  AAX_Result GetParameterNormalizedValue(const char* id, double* value) const;
  // A host change of one value.
  AAX_Result SetParameterNormalizedValue(const char* id, double value);
  AAX_Result GetParameterValueString(const char* id, std::string* text, std::int32_t maxChars) const;
  AAX_Result GetNumberOfChanges(std::int32_t* changes) const;

  virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const;
  virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const;
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const;
  // Writes at most the size the preceding GetChunkSize told.
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk);
  // Chunks the base does not know compare equal.
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const;
  virtual AAX_Result GetCurveData(AAX_CTypeID curveType, const float* values, std::uint32_t count,
                                  float* out) const;
  virtual AAX_Result GetCustomData(AAX_CTypeID block, std::uint32_t size, void* data,
                                   std::uint32_t* written) const;

  // Posts each registered parameter's normalised value (a float) into its context field.
  AAX_Result GenerateCoefficients();

 protected:
  // Takes the parameter over and attaches the host's automation delegate to it.
  AAX_Result AddParameter(AAX_IParameter* parameter);
  void FilterParameterIDOnSave(const char* id);
  AAX_Result RegisterPacket(const char* parameterId, AAX_CFieldIndex field);
  AAX_IController* Controller() const noexcept { return m_controller; }
  AAX_ITransport* Transport() const noexcept { return m_transport; }
  AAX_IAutomationDelegate* AutomationDelegate() const noexcept { return m_automation; }

  std::atomic<std::int32_t> mNumPlugInChanges{0};

 private:
  std::string SavedParameterText() const;

  std::vector<std::unique_ptr<AAX_IParameter>> m_parameters;
  std::set<std::string> m_notSaved;
  std::vector<std::pair<std::string, AAX_CFieldIndex>> m_packets;
  AAX_IController* m_controller = nullptr;
  AAX_ITransport* m_transport = nullptr;
  AAX_IAutomationDelegate* m_automation = nullptr;
  mutable std::uint32_t m_toldSize = 0;
};
