// Held and sounding notes as custom property values: the filter publishes what the
// synthesizer plays, the editor's keyboard sends what it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "math/DynamicPropertyValue.h"

namespace SOLVARAVOCODER {

// A list of MIDI note numbers with the notes a transposition starts and stops. Never
// persisted: SerializeTo and DeSerializeFrom do nothing.
class CSOLVARAVOCODERNotes : public virtual Wexel::DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{4DF3D76A-AE27-4BCA-AB30-6CB9BE7CD0B5}";
  // Transposed notes outside this range are dropped.
  static constexpr std::int32_t kLowestNote = 27;
  static constexpr std::int32_t kHighestNote = 107;
  // Requests to the filter carried in `command`.
  static constexpr std::int32_t kFlashKeyboardModeButton = 1;
  static constexpr std::int32_t kAllVoicesOff = 2;

  CSOLVARAVOCODERNotes() = default;
  CSOLVARAVOCODERNotes(const CSOLVARAVOCODERNotes&) = default;
  CSOLVARAVOCODERNotes& operator=(const CSOLVARAVOCODERNotes&) = default;

  // Sorts notes (in place), keeps them; with a shift, the sorted list becomes the notes
  // to stop and the shifted notes inside the range become both the notes and the notes
  // to start. Resets the three integers.
  void SetNotes(std::vector<std::int32_t>& notes, std::int32_t shift);

  std::vector<std::int32_t> notes;
  std::vector<std::int32_t> startedNotes;
  std::vector<std::int32_t> stoppedNotes;
  std::int32_t engineValue = -1;
  std::int32_t auxiliaryValue = 0;
  std::int32_t command = 0;

  IDynamicPropertyValue* Clone() const override { return new CSOLVARAVOCODERNotes(*this); }
  // Against anything that answers the notes class identifier: same lists and integers.
  bool Equals(const IDynamicPropertyValue& other) const override;
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }
};

// The keyboard's held notes as they are saved with the plug-in state: "version" 1 and
// "_notes", the note list as decimal words. It answers only its own class identifier,
// so it equals no other persistent value and every assignment counts as a change.
class CSOLVARAVOCODERPersistentNotes : public virtual CSOLVARAVOCODERNotes {
 public:
  static constexpr char ClassId[] = "{DE566C48-AD9D-44F1-BCE8-B196C21214D2}";
  static constexpr std::int32_t kVersion = 1;

  CSOLVARAVOCODERPersistentNotes() = default;
  CSOLVARAVOCODERPersistentNotes(const CSOLVARAVOCODERPersistentNotes&) = default;
  CSOLVARAVOCODERPersistentNotes& operator=(const CSOLVARAVOCODERPersistentNotes&) = default;

  // True once "_notes" has been read: a restored list is held again as it is.
  bool loadedFromStream = false;

  IDynamicPropertyValue* Clone() const override { return new CSOLVARAVOCODERPersistentNotes(*this); }
  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  bool SerializeTo(Wexel::Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream& stream) override;

  // Stored text is outside input: words that are not notes inside the range, and
  // repeated notes, are skipped; the order of the text is kept.
  virtual bool ReadVersion1(const Wexel::Serialization::IReadDataStream& stream);
};

// The note words of text in order, without words that are not decimal integers, notes
// outside the range or repeats. Never throws.
std::vector<std::int32_t> ParseNoteList(const char* text);

}  // namespace SOLVARAVOCODER
