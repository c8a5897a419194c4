/*
 * Gives scripts two reference-counted types, one for reading and writing a file and one for
 * walking and changing folders, and stands between them and the disk. CheckPath decides on a path
 * first, and an empty string back from it means refusal. Opening a file also takes a slot from the
 * sandbox and enters the object in the list of its world; closing undoes both, whether the script,
 * the last release or CloseAll starts it. That list holds plain pointers, so script references
 * alone keep a file object alive. The string, array and datetime types must be known to the engine
 * before the two register functions run.
 */
#include "scripting/ASFile.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;
namespace fs = std::filesystem;

namespace {

// The sandbox and log of the engine running the script; no engine, no access.
std::string CheckPath(const std::string& path, bool write, const char* call) {
  CASEngine* engine = CASEngine::FromActiveContext();
  // Callers test the result for empty before they touch the disk. A non-empty result also proves
  // that an engine is active, which is why Open can use its engine pointer afterwards without a
  // test of its own.
  if (!engine) return {};
  const CScriptSandbox& sandbox = engine->GetSandbox();
  return write ? sandbox.CheckWrite(path, call, engine->GetMessageLog())
               : sandbox.CheckRead(path, call, engine->GetMessageLog());
}

}  // namespace

// The add-on's file, opened only inside the sandbox and within the skin's budgets of open files
// and of what its scripts write. An open file belongs to the world that opened it.
class CConfinedFile : public CScriptFile {
 public:
  // The count lives in the add-on's class, but both methods are declared again here because its
  // destructor is not virtual. Its own Release would delete a plain CScriptFile and skip the
  // destructor below, leaving the slot taken and a dangling pointer in the world's list.
  void AddRef() const { asAtomicInc(refCount); }
  void Release() const {
    if (asAtomicDec(refCount) == 0) delete this;
  }

  // Goes from path check to slot to budget to the real open, and returns a negative value at the
  // first refusal. A failure after the slot was taken hands it back, so the sandbox's count keeps
  // matching the open files.
  int Open(const std::string& path, const std::string& mode) {
    // An object used again closes its previous file first, so that file's slot is free before a
    // new one is asked for. With a limit of one open file a script can still go from one file to
    // the next.
    Close();
    CASEngine* engine = CASEngine::FromActiveContext();
    // Just the exact mode "r" counts as reading; "w", "a" and any other string need write access.
    const bool write = mode != "r";
    const std::string allowed = CheckPath(path, write, "file.open");
    if (allowed.empty()) return -1;
    const CScriptSandbox& sandbox = engine->GetSandbox();
    Core::IMessageLog* log = engine->GetMessageLog();
    if (!sandbox.TakeOpenFile("file.open", log)) return -1;
    // Charging zero bytes lets the sandbox refuse before the add-on creates or truncates the file.
    // The data is charged later by the write methods.
    if (write && !sandbox.ChargeWrite(allowed, 0, "file.open", log)) {
      sandbox.GiveBackOpenFile();
      return -1;
    }
    const int opened = CScriptFile::Open(allowed, mode);
    // The handle is tested as well as the result, so an object without an open file never enters
    // the world's list.
    if (opened < 0 || !file) {
      sandbox.GiveBackOpenFile();
      return opened < 0 ? opened : -1;
    }
    // The object keeps its own sandbox value and a pointer to the list, because a close can come
    // when no script is running, for example when the last reference goes. Both are set after the
    // last failure exit, so m_world stays null unless the open succeeded.
    m_sandbox = sandbox;
    m_world = &engine->GetOpenFiles();
    m_world->Add(this);
    return opened;
  }
  // m_world is set just while a file from Open is held. Without it there is no slot or list entry
  // to undo, so a second close goes straight to the add-on and gives nothing back twice.
  int Close() {
    if (!m_world) return CScriptFile::Close();
    m_world->Remove(this);
    return CloseForWorld();
  }
  // Closes the file for its world, which has let it go already.
  int CloseForWorld() {
    // Clearing the pointer makes a later Close by the script or the destructor take the plain
    // branch, so the slot is returned once and a world that has gone is not touched.
    m_world = nullptr;
    m_sandbox.GiveBackOpenFile();
    return CScriptFile::Close();
  }

  // The four writers below and this one charge their bytes before writing and return -1 without
  // writing when the budget refuses. A string of 10 bytes charges 10, and a double charges 8.
  int WriteString(const std::string& text) {
    return Charge(text.size()) ? CScriptFile::WriteString(text) : -1;
  }
  int WriteInt(asINT64 value, asUINT bytes) {
    return Charge(bytes) ? CScriptFile::WriteInt(value, bytes) : -1;
  }
  int WriteUInt(asQWORD value, asUINT bytes) {
    return Charge(bytes) ? CScriptFile::WriteUInt(value, bytes) : -1;
  }
  int WriteFloat(float value) { return Charge(sizeof value) ? CScriptFile::WriteFloat(value) : -1; }
  int WriteDouble(double value) { return Charge(sizeof value) ? CScriptFile::WriteDouble(value) : -1; }

 private:
  // Private, so an object can only go through Release; a file still open then leaves the list and
  // returns its slot.
  ~CConfinedFile() { Close(); }
  // Uses the sandbox value stored by Open and an empty path, since the path was settled there.
  // Only the log comes from the running engine, and it is null when there is none.
  bool Charge(std::size_t bytes) {
    if (!file) return true;  // the add-on's own answer for a file that is not open
    CASEngine* engine = CASEngine::FromActiveContext();
    return m_sandbox.ChargeWrite({}, std::int64_t(bytes), "file.write",
                                 engine ? engine->GetMessageLog() : nullptr);
  }

  CScriptSandbox m_sandbox;
  CScriptOpenFiles* m_world = nullptr;
};

// Drops the pointer and leaves the file itself alone; a file that is not listed is ignored.
void CScriptOpenFiles::Remove(CConfinedFile* file) {
  const auto found = std::find(m_files.begin(), m_files.end(), file);
  if (found != m_files.end()) m_files.erase(found);
}

void CScriptOpenFiles::CloseAll() {
  // The swap empties the member before any file is closed, so the loop runs over a list nothing
  // else can change. The objects live on while scripts refer to them, but hold no open file.
  std::vector<CConfinedFile*> files;
  files.swap(m_files);
  for (CConfinedFile* file : files) file->CloseForWorld();
}

namespace {

// The object starts with a count of one, and that one is the reference the script receives.
CConfinedFile* FileFactory() { return new CConfinedFile(); }

}  // namespace

void RegisterScriptFileConfined(asIScriptEngine* engine) {
  engine->RegisterObjectType("file", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", asFUNCTION(FileFactory),
                                  asCALL_CDECL);
  engine->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", asMETHOD(CConfinedFile, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asMETHOD(CConfinedFile, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int open(const string &in, const string &in)",
                               asMETHOD(CConfinedFile, Open), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int close()", asMETHOD(CConfinedFile, Close), asCALL_THISCALL);
  // Reading and positioning cost no budget, so the add-on's own methods are registered directly.
  // They can take a CConfinedFile pointer because its single base sits at the start of the object;
  // the property offset at the end relies on this too.
  engine->RegisterObjectMethod("file", "int getSize() const", asMETHOD(CScriptFile, GetSize),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "bool isEndOfFile() const", asMETHOD(CScriptFile, IsEOF),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "string readString(uint)", asMETHOD(CScriptFile, ReadString),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "string readLine()", asMETHOD(CScriptFile, ReadLine), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int64 readInt(uint)", asMETHOD(CScriptFile, ReadInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "uint64 readUInt(uint)", asMETHOD(CScriptFile, ReadUInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "float readFloat()", asMETHOD(CScriptFile, ReadFloat),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "double readDouble()", asMETHOD(CScriptFile, ReadDouble),
                               asCALL_THISCALL);
  // Writers have to be named from CConfinedFile: the add-on's methods of the same names would also
  // compile here, but would write without charging.
  engine->RegisterObjectMethod("file", "int writeString(const string &in)",
                               asMETHOD(CConfinedFile, WriteString), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeInt(int64, uint)", asMETHOD(CConfinedFile, WriteInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeUInt(uint64, uint)", asMETHOD(CConfinedFile, WriteUInt),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeFloat(float)", asMETHOD(CConfinedFile, WriteFloat),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int writeDouble(double)", asMETHOD(CConfinedFile, WriteDouble),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int getPos() const", asMETHOD(CScriptFile, GetPos), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int setPos(int)", asMETHOD(CScriptFile, SetPos), asCALL_THISCALL);
  engine->RegisterObjectMethod("file", "int movePos(int)", asMETHOD(CScriptFile, MovePos), asCALL_THISCALL);
  engine->RegisterObjectProperty("file", "bool mostSignificantByteFirst",
                                 asOFFSET(CScriptFile, mostSignificantByteFirst));
}

namespace {

// The add-on's filesystem, with every path checked: reads inside the skin's and
// the factory folders or the user's folders, changes inside the user's folders.
class CASFileSystem {
 public:
  // Relative paths start at the skin's folder. Without an engine the folder stays empty, and
  // CheckPath refuses as long as none is active.
  CASFileSystem() {
    CASEngine* engine = CASEngine::FromActiveContext();
    if (engine) m_current = engine->GetSandbox().GetSkinFolder();
  }
  // A plain counter, unlike the atomic one of the file type, so references to one object must not
  // be changed from two threads at once.
  void AddRef() const { ++m_refCount; }
  void Release() const {
    if (--m_refCount == 0) delete this;
  }

  // The folder changes only after both tests pass, so a refused or missing target leaves the old
  // one in place. From "/skin/a" the path ".." becomes "/skin/", and it is that result which gets
  // checked.
  bool ChangeCurrentPath(const std::string& path) {
    const std::string allowed = CheckPath(Join(path), false, "filesystem.changeCurrentPath");
    std::error_code error;
    if (allowed.empty() || !fs::is_directory(allowed, error)) return false;
    m_current = allowed;
    return true;
  }
  std::string GetCurrentPath() const { return m_current; }
  bool IsDir(const std::string& path) const {
    const std::string allowed = CheckPath(Join(path), false, "filesystem.isDir");
    std::error_code error;
    return !allowed.empty() && fs::is_directory(allowed, error);
  }
  bool IsLink(const std::string& path) const {
    // Asks about the link itself and not its target, so it checks the folder that holds it: for
    // "/skin/sub/x" that is "/skin/sub". The query then uses the joined path rather than the
    // checked one.
    const std::string joined = Join(path);
    std::error_code error;
    return !CheckPath(fs::path(joined).parent_path().string(), false, "filesystem.isLink").empty() &&
           fs::is_symlink(joined, error);
  }
  std::int64_t GetSize(const std::string& path) const {
    const std::string allowed = CheckPath(Join(path), false, "filesystem.getSize");
    std::error_code error;
    if (allowed.empty()) return -1;
    const auto size = fs::file_size(allowed, error);
    return error ? -1 : static_cast<std::int64_t>(size);
  }
  CScriptArray* GetFiles() const { return List(false); }
  CScriptArray* GetDirs() const { return List(true); }
  // Creates one level only. A folder that exists already makes create_directory return false, so
  // the script gets -1 for it.
  int MakeDir(const std::string& path) {
    const std::string allowed = CheckPath(Join(path), true, "filesystem.makeDir");
    std::error_code error;
    return !allowed.empty() && Charge(allowed, 0, "filesystem.makeDir") &&
                   fs::create_directory(allowed, error)
               ? 0
               : -1;
  }
  // The directory test keeps this call from deleting files, and fs::remove fails on a folder that
  // still has entries, so nothing is removed recursively.
  int RemoveDir(const std::string& path) {
    const std::string allowed = CheckPath(Join(path), true, "filesystem.removeDir");
    std::error_code error;
    return !allowed.empty() && fs::is_directory(allowed, error) && fs::remove(allowed, error) ? 0 : -1;
  }
  // The mirror of RemoveDir: folders are turned away, and a missing file gives -1 because
  // fs::remove reports that it removed nothing.
  int DeleteFile(const std::string& path) {
    const std::string allowed = CheckPath(Join(path), true, "filesystem.deleteFile");
    std::error_code error;
    return !allowed.empty() && !fs::is_directory(allowed, error) && fs::remove(allowed, error) ? 0 : -1;
  }
  int CopyFile(const std::string& source, const std::string& target) {
    const std::string from = CheckPath(Join(source), false, "filesystem.copyFile");
    // A refused source leaves the target empty without checking it, so one test below covers both.
    const std::string to = from.empty() ? "" : CheckPath(Join(target), true, "filesystem.copyFile");
    std::error_code error;
    if (to.empty()) return -1;
    // The size of the source is charged before the copy starts: a source of 4096 bytes needs 4096
    // left in the budget, even if it replaces an existing target.
    const auto size = fs::file_size(from, error);
    if (error || !Charge(to, std::int64_t(size), "filesystem.copyFile")) return -1;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return error ? -1 : 0;
  }
  // Both ends need write access, because the source disappears from its folder. No data is copied,
  // so a target on another file system makes the rename fail with -1.
  int Move(const std::string& source, const std::string& target) {
    const std::string from = CheckPath(Join(source), true, "filesystem.move");
    const std::string to = from.empty() ? "" : CheckPath(Join(target), true, "filesystem.move");
    std::error_code error;
    if (to.empty()) return -1;
    fs::rename(from, to, error);
    return error ? -1 : 0;
  }
  CDateTime GetCreateDateTime(const std::string& path) const { return FileTime(path, true); }
  CDateTime GetModifyDateTime(const std::string& path) const { return FileTime(path, false); }

 private:
  ~CASFileSystem() = default;

  // Puts a relative path under the current folder and resolves "." and ".." by text alone, without
  // looking at the disk: "img/../a.txt" in "/skin" gives "/skin/a.txt". An absolute path ignores
  // the current folder. Checks must come after this step, so that they see the final path.
  std::string Join(const std::string& path) const {
    fs::path p(path);
    if (p.is_relative() && !m_current.empty()) p = fs::path(m_current) / p;
    return p.lexically_normal().string();
  }
  // Without an active engine there is no budget to charge, which counts as a refusal.
  static bool Charge(const std::string& path, std::int64_t bytes, const char* call) {
    CASEngine* engine = CASEngine::FromActiveContext();
    return engine && engine->GetSandbox().ChargeWrite(path, bytes, call, engine->GetMessageLog());
  }
  // Returns bare names without their folder. The array type belongs to the engine of the running
  // script, so without a context there is nothing to build and the result is null; a refused
  // folder gives an empty array instead.
  CScriptArray* List(bool directories) const {
    asIScriptContext* context = asGetActiveContext();
    if (!context) return nullptr;
    asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
    CScriptArray* names = CScriptArray::Create(type);
    if (CheckPath(m_current, false, "filesystem.list").empty()) return names;
    std::error_code error;
    // The error-code forms keep exceptions out of the script call. An unreadable folder or a
    // failed step ends the loop, and the names found so far are kept.
    for (fs::directory_iterator it(m_current, error), end; !error && it != end; it.increment(error)) {
      std::error_code kind;
      // Anything that is not a directory counts as a file, including an entry whose kind can't be
      // read. A link to a folder counts as a folder, since the test follows links.
      if (it->is_directory(kind) != directories) continue;
      std::string name = it->path().filename().string();
      names->InsertLast(&name);
    }
    return names;
  }
  // A refused or missing path yields a default CDateTime, not an error, so scripts can't tell from
  // the call itself that it failed.
  CDateTime FileTime(const std::string& path, bool created) const {
    const std::string allowed = CheckPath(Join(path), false, "filesystem.getDateTime");
    struct stat info {};
    if (allowed.empty() || ::stat(allowed.c_str(), &info) != 0) return CDateTime();
    const std::time_t seconds = created ? info.st_ctime : info.st_mtime;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes
    // 2024 and month 1. The time is local, not UTC.
    return CDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
  }

  mutable int m_refCount = 1;
  std::string m_current;
};

CASFileSystem* FileSystemFactory() { return new CASFileSystem(); }

}  // namespace

void RegisterScriptFileSystemConfined(asIScriptEngine* engine) {
  engine->RegisterObjectType("filesystem", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("filesystem", asBEHAVE_FACTORY, "filesystem @f()",
                                  asFUNCTION(FileSystemFactory), asCALL_CDECL);
  engine->RegisterObjectBehaviour("filesystem", asBEHAVE_ADDREF, "void f()", asMETHOD(CASFileSystem, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("filesystem", asBEHAVE_RELEASE, "void f()",
                                  asMETHOD(CASFileSystem, Release), asCALL_THISCALL);
  struct SMethod {
    const char* declaration;
    asSFuncPtr function;
  };
  // Each declaration must agree with the C++ signature beside it in parameters and return type;
  // the C++ compiler can't compare the two, and a mismatch would break the native call.
  const SMethod methods[] = {
      {"bool changeCurrentPath(const string &in)", asMETHOD(CASFileSystem, ChangeCurrentPath)},
      {"string getCurrentPath() const", asMETHOD(CASFileSystem, GetCurrentPath)},
      {"array<string> @getDirs() const", asMETHOD(CASFileSystem, GetDirs)},
      {"array<string> @getFiles() const", asMETHOD(CASFileSystem, GetFiles)},
      {"bool isDir(const string &in) const", asMETHOD(CASFileSystem, IsDir)},
      {"bool isLink(const string &in) const", asMETHOD(CASFileSystem, IsLink)},
      {"int64 getSize(const string &in) const", asMETHOD(CASFileSystem, GetSize)},
      {"int makeDir(const string &in)", asMETHOD(CASFileSystem, MakeDir)},
      {"int removeDir(const string &in)", asMETHOD(CASFileSystem, RemoveDir)},
      {"int deleteFile(const string &in)", asMETHOD(CASFileSystem, DeleteFile)},
      {"int copyFile(const string &in, const string &in)", asMETHOD(CASFileSystem, CopyFile)},
      {"int move(const string &in, const string &in)", asMETHOD(CASFileSystem, Move)},
      {"datetime getCreateDateTime(const string &in) const", asMETHOD(CASFileSystem, GetCreateDateTime)},
      {"datetime getModifyDateTime(const string &in) const", asMETHOD(CASFileSystem, GetModifyDateTime)},
  };
  for (const SMethod& method : methods)
    engine->RegisterObjectMethod("filesystem", method.declaration, method.function, asCALL_THISCALL);
}

}  // namespace Wexel::AngelScriptEngine
