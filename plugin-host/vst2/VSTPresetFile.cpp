/*
 * Turns program and bank files into calls on a VST2 effect, and the effect's state back into such
 * files. Loading reads the whole file into memory, and ReadData chooses by the magic between
 * parameter records and an opaque chunk. Parameter records pass through CheckProgram before
 * ApplyProgram sends anything to the plug-in, and a bank has its records checked before the first
 * is applied. Saving builds the complete bytes in WriteData and then replaces the target file.
 * Both bank directions switch the plug-in's selected program and finish on the one that was
 * selected.
 */
#include "plugin-host/vst2/VSTPresetFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/SpecialFolders.h"
#include "platform/FileSystem.h"

namespace Wexel::Audio::VSTHost {

using namespace Vst2;

namespace {

// Offsets and sizes of the program and bank layouts.
constexpr std::size_t kVersionAt = 12, kIdAt = 16, kPluginVersionAt = 20, kCountAt = 24, kNameAt = 28;
// The offsets build on each other: the name at 28 plus its 28 bytes gives 56, where parameter
// values start. A chunk file has a four-byte length there, so its data starts at 60.
constexpr std::size_t kNameSize = 28, kProgramHeader = 56, kProgramChunkHeader = 60;
// The 28 bytes before a bank's reserved area plus its 128 bytes give 156; a chunk length moves the
// data to 160.
constexpr std::size_t kBankHeader = 156, kBankChunkHeader = 160, kReservedSize = 128;

// Numbers are stored big-endian: the bytes 00 00 01 02 give 258. Each byte is widened to unsigned
// before the shift, so a high top byte cannot shift into a sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) noexcept {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}
// Keeps the bit pattern, so FF FF FF FF becomes -1 and is caught by the callers' tests for
// negative counts.
std::int32_t ReadI32(const std::uint8_t* p) noexcept { return std::int32_t(ReadU32(p)); }
// Copies the bits instead of converting the number: 3F 80 00 00 gives 1.0.
float ReadFloat(const std::uint8_t* p) noexcept {
  const std::uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The shift must be signed, since the loop ends when it reaches -8.
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
void AppendMagic(std::vector<std::uint8_t>& out, const char* magic) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(magic[i]));
}
void AppendFloat(std::vector<std::uint8_t>& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendU32(out, bits);
}

// A magic in its natural order or with its four bytes reversed.
bool IsMagic(const std::uint8_t* p, const char* magic) noexcept {
  // For "CcnK" the bytes "KncC" pass too. Only the magic may be reversed; the numbers are read
  // big-endian in both cases.
  return std::memcmp(p, magic, 4) == 0 ||
         (p[0] == magic[3] && p[1] == magic[2] && p[2] == magic[1] && p[3] == magic[0]);
}

// Writes all of data to path through a temporary file beside it, renamed once it is on disk.
bool WriteReplacing(const char* path, const std::vector<std::uint8_t>& data) {
  // The temporary file lies in the target's folder, so the rename stays within one file system.
  // mkostemp replaces the X characters in this string, which then holds the name to rename or
  // unlink.
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < data.size();) {
    // write may take only part of the data, so the loop goes on from the bytes already done.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    ok = n > 0;
    if (ok) done += std::size_t(n);
  }
  // The calls stand before "&& ok" so that they run after an earlier failure too; otherwise the
  // descriptor would stay open. Syncing before the rename puts the contents on disk before the
  // final name refers to them.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

// A program record checked against the data: where it starts and how many values go to the
// plug-in (the file's count cut to the plug-in's).
struct CVSTPresetFile::CProgram {
  std::uint64_t offset = 0;
  std::int32_t count = 0;
};

// The folder string is freed here with delete[]. If "/home/user/Documents" is no directory the
// result is "/home/user"; a path with no parent to cut to gives "/", and an empty one stays empty.
std::string CVSTPresetFile::GetFilePath() {
  char* folder = nullptr;
  System::GetDocumentsFolder(&folder);
  std::string path = folder ? folder : "";
  delete[] folder;
  if (!path.empty() && !Platform::IsDirectory(path.c_str())) {
    const std::size_t slash = path.find_last_of('/');
    path = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

VstIntPtr CVSTPresetFile::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, 0.0f);
}

// Returns false so that a failed check can record its reason and leave in one statement.
bool CVSTPresetFile::Fail(const char* why) {
  m_error = why;
  return false;
}

// Reads only the data and the effect's fields, so a refusal leaves the plug-in as it was. The
// header must fit before any field in it is read, and the sums are 64-bit so that a huge count
// cannot wrap.
bool CVSTPresetFile::CheckProgram(const std::uint8_t* data, std::size_t size, std::size_t offset,
                                  CProgram& program) {
  const std::uint64_t end = size;
  if (std::uint64_t(offset) + kProgramHeader > end) return Fail("The program data is truncated.");
  const std::uint8_t* p = data + offset;
  if (!IsMagic(p, "CcnK") || !IsMagic(p + 8, "FxCk")) return Fail("The program data is damaged.");
  if (ReadI32(p + kIdAt) != m_effect->uniqueID) return Fail("The file belongs to another plug-in.");
  const std::int32_t stored = ReadI32(p + kCountAt);
  if (stored < 0) return Fail("The program data is damaged.");
  // Ten stored values at offset 0 need 56 + 40 = 96 bytes.
  if (std::uint64_t(offset) + kProgramHeader + 4u * std::uint64_t(stored) > end)
    return Fail("The program data is truncated.");
  program.offset = offset;
  // With ten stored values and eight parameters, eight are applied; with fewer stored than the
  // plug-in has, its remaining parameters keep their values.
  program.count = std::min(stored, m_effect->numParams);
  return true;
}

// Needs a record that CheckProgram accepted for the same data, and writes to whichever program is
// selected. The extra byte in the buffer ends a name that fills all 28.
void CVSTPresetFile::ApplyProgram(const std::uint8_t* data, const CProgram& program) {
  const std::uint8_t* p = data + program.offset;
  char name[kNameSize + 1] = {};
  std::memcpy(name, p + kNameAt, kNameSize);
  Dispatch(effSetProgramName, 0, 0, name);
  for (std::int32_t i = 0; i < program.count; ++i)
    m_effect->setParameter(m_effect, i, ReadFloat(p + kProgramHeader + 4u * std::size_t(i)));
}

bool CVSTPresetFile::ReadBank(const std::uint8_t* data, std::size_t size) {
  if (size < kBankHeader) return Fail("The bank is truncated.");
  const std::int32_t count = ReadI32(data + kCountAt);
  if (count < 0) return Fail("The bank is damaged.");
  if (count == 0) return true;
  // The first record must reach past its own value count, at 156 + 24, because that count sets the
  // length of every record.
  if (size < kBankHeader + kCountAt + 4) return Fail("The bank is truncated.");
  const std::int32_t params = ReadI32(data + kBankHeader + kCountAt);
  if (params < 0) return Fail("The bank is damaged.");
  const std::uint64_t record = kProgramHeader + 4u * std::uint64_t(params);
  // Dividing avoids an overflow in count times record. Three records of 96 bytes need 288 after
  // the header: 287 / 3 gives 95 and is refused.
  if (record > (size - kBankHeader) / std::uint64_t(count)) return Fail("The bank is truncated.");

  // Every program is checked before the first one is applied; programs beyond the plug-in's
  // own are not given to it.
  const std::int32_t loaded = std::min(count, m_effect->numPrograms);
  // A plug-in that reports a negative program count gives an empty list, not a huge size.
  std::vector<CProgram> programs(std::size_t(std::max(loaded, 0)));
  for (std::int32_t i = 0; i < loaded; ++i) {
    if (!CheckProgram(data, size, std::size_t(kBankHeader + record * std::uint64_t(i)),
                      programs[std::size_t(i)]))
      return false;
  }
  const VstInt32 current = VstInt32(Dispatch(effGetProgram, 0, 0, nullptr));
  for (std::int32_t i = 0; i < loaded; ++i) {
    if (i == current) continue;
    // Selection comes first, since names and parameter values go to the selected program.
    Dispatch(effSetProgram, 0, i, nullptr);
    ApplyProgram(data, programs[std::size_t(i)]);
  }
  // The current program is loaded last and stays selected.
  Dispatch(effSetProgram, 0, current, nullptr);
  // The selected program may lie beyond those in the bank; it is then only selected again and
  // keeps its values.
  if (current >= 0 && current < loaded) ApplyProgram(data, programs[std::size_t(current)]);
  return true;
}

bool CVSTPresetFile::ReadData(const std::uint8_t* data, std::size_t size) {
  m_error.clear();
  if (!data || size < kNameAt) return Fail("The file is too short to be a program or a bank.");
  if (!IsMagic(data, "CcnK")) return Fail("The file is not a program or a bank.");
  if (ReadI32(data + kVersionAt) > 1) return Fail("The file's format version is not supported.");
  if (ReadI32(data + kIdAt) != m_effect->uniqueID) return Fail("The file belongs to another plug-in.");
  const std::uint8_t* kind = data + 8;
  if (IsMagic(kind, "FxCk")) {
    CProgram program;
    if (!CheckProgram(data, size, 0, program)) return false;
    ApplyProgram(data, program);
    return true;
  }
  const bool bankChunk = IsMagic(kind, "FBCh");
  if (bankChunk || IsMagic(kind, "FPCh")) {
    const std::size_t header = bankChunk ? kBankChunkHeader : kProgramChunkHeader;
    if (size < header) return Fail("The file is truncated.");
    // In both chunk layouts the length is the last four bytes of the header, at 56 for a program
    // and 156 for a bank.
    const std::int32_t chunkSize = ReadI32(data + header - 4);
    if (chunkSize < 0 || std::uint64_t(header) + std::uint64_t(chunkSize) > size)
      return Fail("The file is truncated.");
    // The plug-in takes a mutable pointer; it gets a copy of its chunk, never the file buffer. A
    // NUL follows the copy: some plug-ins read their chunk as text up to one it does not hold.
    std::vector<std::uint8_t> chunk(data + header, data + header + chunkSize);
    chunk.push_back(0);
    // The index tells the plug-in whether this is a bank (0) or a single program (1). The size
    // passed leaves out the added NUL.
    Dispatch(effSetChunk, bankChunk ? 0 : 1, chunkSize, chunk.data());
    if (!bankChunk) {
      char name[kNameSize + 1] = {};
      std::memcpy(name, data + kNameAt, kNameSize);
      Dispatch(effSetProgramName, 0, 0, name);
    }
    return true;
  }
  if (IsMagic(kind, "FxBk")) return ReadBank(data, size);
  return Fail("The file is not a program or a bank.");
}

// Emits 56 bytes plus four for each parameter. ReadBank relies on this equal length to find the
// records. The size field after the first magic is written as 0, and the reader does not use it.
void CVSTPresetFile::AppendProgram(std::vector<std::uint8_t>& out) {
  AppendMagic(out, "CcnK");
  AppendU32(out, 0);
  AppendMagic(out, "FxCk");
  AppendU32(out, 1);
  AppendU32(out, std::uint32_t(m_effect->uniqueID));
  AppendU32(out, std::uint32_t(m_effect->version));
  AppendU32(out, std::uint32_t(m_effect->numParams));
  // The buffer is larger than the 28-byte field because the plug-in writes into it without being
  // told a size; the name is then cut to 27 characters and a NUL.
  char name[96] = {};
  Dispatch(effGetProgramName, 0, 0, name);
  name[kNameSize - 1] = 0;
  out.insert(out.end(), name, name + kNameSize);
  for (VstInt32 i = 0; i < m_effect->numParams; ++i) AppendFloat(out, m_effect->getParameter(m_effect, i));
}

std::vector<std::uint8_t> CVSTPresetFile::WriteData(bool bank) {
  std::vector<std::uint8_t> out;
  const bool chunks = (m_effect->flags & effFlagsProgramChunks) != 0;
  if (!chunks && !bank) {
    AppendProgram(out);
    return out;
  }
  AppendMagic(out, "CcnK");
  AppendU32(out, 0);
  AppendMagic(out, chunks ? (bank ? "FBCh" : "FPCh") : "FxBk");
  AppendU32(out, 1);
  AppendU32(out, std::uint32_t(m_effect->uniqueID));
  AppendU32(out, std::uint32_t(m_effect->version));
  AppendU32(out, std::uint32_t(bank ? m_effect->numPrograms : m_effect->numParams));
  if (bank) {
    out.insert(out.end(), kReservedSize, 0);
  } else {
    char name[96] = {};
    Dispatch(effGetProgramName, 0, 0, name);
    name[kNameSize - 1] = 0;
    out.insert(out.end(), name, name + kNameSize);
  }
  if (chunks) {
    void* chunk = nullptr;
    // Uses the same index as effSetChunk on loading. The memory belongs to the plug-in, so it is
    // copied into the output and not freed here.
    const VstIntPtr size = Dispatch(effGetChunk, bank ? 0 : 1, 0, &chunk);
    const bool present = chunk && size > 0 && size <= VstIntPtr(INT32_MAX);
    AppendU32(out, present ? std::uint32_t(size) : 0u);
    if (present)
      out.insert(out.end(), static_cast<std::uint8_t*>(chunk), static_cast<std::uint8_t*>(chunk) + size);
    return out;
  }
  // A bank of parameter programs: the current state is written for the current program and
  // applied again afterwards, so that its unsaved edits survive the program switching.
  std::vector<std::uint8_t> current;
  // Must be taken before the first effSetProgram, which may replace the edited values with the
  // program's stored ones.
  AppendProgram(current);
  const VstInt32 selected = VstInt32(Dispatch(effGetProgram, 0, 0, nullptr));
  for (VstInt32 i = 0; i < m_effect->numPrograms; ++i) {
    if (i == selected) {
      out.insert(out.end(), current.begin(), current.end());
      continue;
    }
    Dispatch(effSetProgram, 0, i, nullptr);
    AppendProgram(out);
  }
  if (selected >= 0) {
    Dispatch(effSetProgram, 0, selected, nullptr);
    CProgram program;
    if (CheckProgram(current.data(), current.size(), 0, program)) ApplyProgram(current.data(), program);
  }
  return out;
}

bool CVSTPresetFile::LoadFile(const char* path) {
  m_error.clear();
  if (!path || !*path) return Fail("No file was given.");
  std::string data;
  const Platform::FileReadResult result = Platform::ReadRegularFile(path, kMaxFileSize, data);
  if (result == Platform::FileReadResult::kTooLarge) return Fail("The file is larger than 64 MiB.");
  if (result != Platform::FileReadResult::kRead) {
    m_error = std::string("The file cannot be read: ") + Platform::FileReadResultText(result) + ".";
    return false;
  }
  if (data.empty()) return Fail("The file is empty.");
  // ReadData has set the error text when it fails; the last file changes only after the plug-in
  // has taken the data.
  if (!ReadData(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())) return false;
  m_lastFile = path;
  return true;
}

bool CVSTPresetFile::SaveFile(const char* path) {
  m_error.clear();
  if (!path || !*path) return Fail("No file was given.");
  const char* name = std::strrchr(path, '/');
  // The search starts at the last slash, so a dot in a folder name does not count:
  // "/sets.fxb/lead" is written as a program.
  const char* dot = std::strrchr(name ? name : path, '.');
  const bool bank = dot && std::strcmp(dot, ".fxb") == 0;
  if (!WriteReplacing(path, WriteData(bank))) return Fail("The file could not be written.");
  m_lastFile = path;
  return true;
}

}  // namespace Wexel::Audio::VSTHost
