/*
 * Builds, compares and stores note lists. SetNotes turns a list and a transposition into the notes
 * to stop and to start, while the persistent class writes its list as a version number followed by
 * decimal words. Reading goes back through the version check, ReadVersion1 and ParseNoteList,
 * which filters the words before they reach the list.
 */
#include "product/filter/Notes.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/DebugOutput.h"
#include "core/NumberText.h"

namespace SOLVARAVOCODER {
namespace {

using Wexel::Core::CCharString;
using Wexel::Core::IntToString;
using Wexel::Serialization::IReadDataStream;
using Wexel::Serialization::IWriteDataStream;

// The reading lines name SerializeTo too: stored logs and tools match these texts.
void Report(const char* what, const char* tail = "") {
  CCharString line("error: SOLVARAVOCODERPersistentNotes::SerializeTo: ");
  line.Append(what);
  line.Append(tail);
  Wexel::System::OutputDebugLine(line.CStr());
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool InRange(std::int32_t note) {
  return note >= CSOLVARAVOCODERNotes::kLowestNote && note <= CSOLVARAVOCODERNotes::kHighestNote;
}

// A leading decimal integer of the word (a sign, then digits); text after it is ignored.
bool ParseNoteWord(const char* first, const char* last, std::int32_t& note) {
  // std::from_chars takes a minus sign but no plus, so the plus is stepped over here: "+60" gives
  // 60. A number too large for 32 bits comes back as an error and the word is dropped.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, note, 10);
  return error == std::errc() && end != first;
}

}  // namespace

std::vector<std::int32_t> ParseNoteList(const char* text) {
  std::vector<std::int32_t> notes;
  if (!text) return notes;
  const char* p = text;
  const char* const end = text + std::strlen(text);
  // 107 - 27 + 1 = 81 distinct notes. Repeats are refused, so a full list can gain nothing more
  // and the rest of the text is not scanned.
  constexpr std::size_t kMaxNotes =
      CSOLVARAVOCODERNotes::kHighestNote - CSOLVARAVOCODERNotes::kLowestNote + 1;
  while (p != end && notes.size() < kMaxNotes) {
    while (p != end && IsSpace(*p)) ++p;
    const char* word = p;
    while (p != end && !IsSpace(*p)) ++p;
    std::int32_t note = 0;
    if (word == p || !ParseNoteWord(word, p, note) || !InRange(note)) continue;
    // "60 +64 60 200 48" gives 60, 64, 48: the repeat and the note above 107 are left out.
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
  }
  return notes;
}

void CSOLVARAVOCODERNotes::SetNotes(std::vector<std::int32_t>& list, std::int32_t shift) {
  startedNotes.clear();
  stoppedNotes.clear();
  engineValue = -1;
  auxiliaryValue = 0;
  command = 0;
  std::sort(list.begin(), list.end());
  notes = list;
  // Without a shift the notes are kept even outside the range, and nothing is started or stopped.
  if (shift == 0) return;
  stoppedNotes = list;
  // Adding one shift keeps the sorted order. With 60 and 100 shifted by 12, both are stopped, but
  // only 72 is kept and started, because 112 lies above 107.
  for (std::int32_t& note : notes) note += shift;
  notes.erase(std::remove_if(notes.begin(), notes.end(), [](std::int32_t n) { return !InRange(n); }),
              notes.end());
  startedNotes = notes;
}

bool CSOLVARAVOCODERNotes::Equals(const IDynamicPropertyValue& other) const {
  // The void pointer must be cast to the class whose GetConstInterface returned it; a null answer
  // makes the values unequal.
  const auto* o =
      static_cast<const CSOLVARAVOCODERNotes*>(other.GetConstInterface(CSOLVARAVOCODERNotes::ClassId));
  return o && o->notes == notes && o->startedNotes == startedNotes && o->stoppedNotes == stoppedNotes &&
         o->engineValue == engineValue && o->auxiliaryValue == auxiliaryValue && o->command == command;
}

const void* CSOLVARAVOCODERNotes::GetConstInterface(const char* interfaceId) const {
  return interfaceId && std::strcmp(interfaceId, CSOLVARAVOCODERNotes::ClassId) == 0 ? this : nullptr;
}

void* CSOLVARAVOCODERNotes::GetInterface(const char* interfaceId) {
  return interfaceId && std::strcmp(interfaceId, CSOLVARAVOCODERNotes::ClassId) == 0 ? this : nullptr;
}

const void* CSOLVARAVOCODERPersistentNotes::GetConstInterface(const char* interfaceId) const {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

void* CSOLVARAVOCODERPersistentNotes::GetInterface(const char* interfaceId) {
  return interfaceId && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

bool CSOLVARAVOCODERPersistentNotes::SerializeTo(IWriteDataStream& stream) const {
  if (!stream.WriteInt("version", kVersion)) {
    Report("Can't serialize 'version'");
    return false;
  }
  CCharString text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) text.Append(" ");
    text.AppendString(IntToString(notes[i]));
  }
  if (!stream.WriteString("_notes", text.CStr())) {
    Report("Can't serialize '_notes'.");
    return false;
  }
  return true;
}

bool CSOLVARAVOCODERPersistentNotes::DeSerializeFrom(const IReadDataStream& stream) {
  std::int32_t version = kVersion;
  if (!stream.ReadInt("version", version)) {
    Report("Can't deserialize 'version'");
    return false;
  }
  // An older version is refused as well as a newer one, and the current notes stay as they were.
  if (version != kVersion) {
    CCharString tail = IntToString(version);
    tail.Append(", max. expected version ");
    tail.AppendString(IntToString(kVersion));
    Report("persistence version mismatch: version = ", tail.CStr());
    return false;
  }
  return ReadVersion1(stream);
}

bool CSOLVARAVOCODERPersistentNotes::ReadVersion1(const IReadDataStream& stream) {
  char* text = nullptr;
  if (!stream.ReadString("_notes", text)) {
    // With the stream flag set, a missing list is accepted, leaving notes and loadedFromStream
    // unchanged.
    if (stream.GetStreamFlag()) return true;
    Report("Can't deserialize '_notes'");
    return false;
  }
  notes = ParseNoteList(text);
  // The text belongs to this method after a successful read; the list holds only parsed numbers,
  // so it can go now.
  delete[] text;
  loadedFromStream = true;
  return true;
}

}  // namespace SOLVARAVOCODER
