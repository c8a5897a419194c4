/*
 * Keeps an effect's parameters in the order added and serves the host's calls by searching that
 * list for an identifier. Initialize stores the host's objects before it runs EffectInit, so that
 * parameters added there receive the automation delegate. Saving, loading and comparing share one
 * text form: a line of identifier, tab and normalised value for each parameter that is not
 * filtered out. A save takes two calls in order, since GetChunk refuses to write more than
 * GetChunkSize last told.
 */
#include "platform/aax/AAXEffectParameters.h"

#include <cstring>
#include <sstream>

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller, AAX_ITransport* transport,
                                             AAX_IAutomationDelegate* automation) {
  m_controller = controller;
  m_transport = transport;
  m_automation = automation;
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
  // Once detached, an AAX_CParameter stores a later SetValue itself instead of posting requests.
  // The controller and transport pointers stay set.
  for (auto& parameter : m_parameters) parameter->SetAutomationDelegate(nullptr);
  m_automation = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::AddParameter(AAX_IParameter* parameter) {
  if (!parameter) return AAX_ERROR_NULL_OBJECT;
  // The list owns the parameter from here on. A repeated identifier is still added and counted,
  // but lookups by identifier reach only the first one.
  m_parameters.emplace_back(parameter);
  parameter->SetAutomationDelegate(m_automation);
  return AAX_SUCCESS;
}

// The filter works both ways: SavedParameterText leaves the identifier out, and SetChunk skips it
// when a chunk contains it.
void AAX_CEffectParameters::FilterParameterIDOnSave(const char* id) { m_notSaved.insert(id ? id : ""); }

AAX_Result AAX_CEffectParameters::RegisterPacket(const char* parameterId, AAX_CFieldIndex field) {
  // The parameter must be added before its packet. Parameters are never removed from the list, so
  // GenerateCoefficients uses its lookup without a null check.
  if (!GetParameter(parameterId)) return AAX_ERROR_NULL_OBJECT;
  m_packets.emplace_back(parameterId, field);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients() {
  if (!m_controller) return AAX_ERROR_NULL_OBJECT;
  // Each call posts all registered packets in registration order, changed or not, and does not
  // pass on what PostPacket returns.
  for (const auto& [id, field] : m_packets) {
    const float value = float(GetParameter(id.c_str())->GetNormalizedValue());
    m_controller->PostPacket(field, &value, sizeof value);
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_OBJECT;
  *count = std::int32_t(m_parameters.size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, std::string* id) const {
  if (!id || index < 0 || std::size_t(index) >= m_parameters.size()) return AAX_ERROR_NULL_OBJECT;
  *id = m_parameters[std::size_t(index)]->Identifier();
  return AAX_SUCCESS;
}

AAX_IParameter* AAX_CEffectParameters::GetParameter(const char* id) const {
  if (!id) return nullptr;
  for (const auto& parameter : m_parameters)
    if (std::strcmp(parameter->Identifier(), id) == 0) return parameter.get();
  return nullptr;
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength(const char* id, std::string* name,
                                                           std::int32_t maxChars) const {
  const AAX_IParameter* parameter = GetParameter(id);
  if (!parameter || !name) return AAX_ERROR_NULL_OBJECT;
  *name = parameter->ShortenedName(maxChars);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(const char* id, double* value) const {
  const AAX_IParameter* parameter = GetParameter(id);
  if (!parameter || !value) return AAX_ERROR_NULL_OBJECT;
  *value = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(const char* id, double value) {
  AAX_IParameter* parameter = GetParameter(id);
  if (!parameter) return AAX_ERROR_NULL_OBJECT;
  parameter->UpdateNormalizedValue(value);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(const char* id, std::string* text,
                                                          std::int32_t maxChars) const {
  const AAX_IParameter* parameter = GetParameter(id);
  if (!parameter || !text) return AAX_ERROR_NULL_OBJECT;
  return parameter->GetValueString(maxChars, text) ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(std::int32_t* changes) const {
  // The base only reads this counter; raising it is left to the derived class.
  if (!changes) return AAX_ERROR_NULL_OBJECT;
  *changes = mNumPlugInChanges.load();
  return AAX_SUCCESS;
}

std::string AAX_CEffectParameters::SavedParameterText() const {
  std::ostringstream text;
  // Seventeen significant digits let a double be read back exactly; 0.1 is written as
  // 0.10000000000000001.
  text.precision(17);
  for (const auto& parameter : m_parameters)
    if (!m_notSaved.count(parameter->Identifier()))
      text << parameter->Identifier() << '\t' << parameter->GetNormalizedValue() << '\n';
  return text.str();
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_OBJECT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
  if (!id || index != 0) return AAX_ERROR_NULL_OBJECT;
  *id = AAX_PARAMETER_STATE_CHUNK_ID;
  return AAX_SUCCESS;
}

// The size covers the header, the text and its terminating zero, and is remembered in m_toldSize
// as the limit for GetChunk.
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) const {
  if (!size || id != AAX_PARAMETER_STATE_CHUNK_ID) return AAX_ERROR_NULL_OBJECT;
  *size = m_toldSize = std::uint32_t(SavedParameterText().size() + AAX_CHUNK_HEADER_SIZE + 1);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (!chunk || id != AAX_PARAMETER_STATE_CHUNK_ID) return AAX_ERROR_NULL_OBJECT;
  const std::string text = SavedParameterText();
  // The text is built anew and may have grown since the size was told: a value going from 0.5 to
  // 0.1 lengthens its number from 3 to 19 characters. Failing here keeps the copy below within the
  // told size. With no earlier GetChunkSize the limit is 0, so the call fails.
  if (text.size() + AAX_CHUNK_HEADER_SIZE + 1 > m_toldSize) return AAX_ERROR_NULL_OBJECT;
  chunk->fSize = std::int32_t(text.size() + AAX_CHUNK_HEADER_SIZE + 1);
  chunk->fChunkID = id;
  std::memcpy(chunk->fData, text.c_str(), text.size() + 1);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (!chunk || id != AAX_PARAMETER_STATE_CHUNK_ID) return AAX_ERROR_NULL_OBJECT;
  // A parameter line is short: a million of them bound what a damaged record may make us read.
  constexpr std::size_t kMaxParameterText = std::size_t(64) << 20;
  std::size_t length = 0;
  if (!AAX_ChunkTextLength(*chunk, kMaxParameterText, length)) return AAX_ERROR_NULL_OBJECT;
  std::istringstream lines(std::string(chunk->fData, length));
  std::string parameterId;
  double value = 0.0;
  // Reading ends at the end of the text or at the first value that is not a number; lines before
  // it stay applied and the result is still success. Unknown identifiers are passed over, and
  // parameters the text does not name keep their values.
  while (std::getline(lines, parameterId, '\t') && lines >> value) {
    // The number stops at the newline, which would otherwise become the first character of the
    // next identifier.
    lines.ignore(1);
    if (!m_notSaved.count(parameterId)) SetParameterNormalizedValue(parameterId.c_str(), value);
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const {
  if (!chunk || !isEqual) return AAX_ERROR_NULL_OBJECT;
  *isEqual = true;
  if (chunk->fChunkID != AAX_PARAMETER_STATE_CHUNK_ID) return AAX_SUCCESS;
  // Equality means the text a save would write now, so filtered parameters do not count. The sizes
  // are compared first, and the bytes are read only when they match.
  const std::string text = SavedParameterText();
  *isEqual = chunk->fSize == std::int32_t(text.size() + AAX_CHUNK_HEADER_SIZE + 1) &&
             std::memcmp(chunk->fData, text.c_str(), text.size()) == 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetCurveData(AAX_CTypeID, const float*, std::uint32_t, float*) const {
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetCustomData(AAX_CTypeID, std::uint32_t, void*,
                                                std::uint32_t* written) const {
  // The base has no custom data, which it reports as success with zero bytes written.
  if (written) *written = 0;
  return AAX_SUCCESS;
}
