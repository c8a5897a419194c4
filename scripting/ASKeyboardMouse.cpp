/*
 * Gives scripts polling functions for modifier keys, mouse buttons and pointer position, and a
 * reference-counted cursor object. The input functions ask the GUI layer on each call and keep no
 * state. A cursor goes from LoadCursor, which hands the script its first reference, to SetCursor,
 * which applies it to the window named by the engine of the running script. Both find that engine
 * through the active script context, so a file cursor cannot be loaded, nor a window cursor set,
 * when no engine is found there.
 */
#include "scripting/ASKeyboardMouse.h"

#include <angelscript.h>
#include <angelscript/scriptstdstring.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "gui/windowing/Events.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/SystemCursor.h"
#include "scripting/ASEngine.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Raised by the CASCursor constructor and lowered by its destructor, so it counts live objects,
// not references.
int g_cursors = 0;

// The private destructor leaves Release as the way to destroy a cursor. The native cursor is owned
// and goes with it; GetHandle dereferences it unchecked, so the constructor must be given a
// non-null pointer.
class CASCursor {
 public:
  explicit CASCursor(Graphics::ICursor* cursor) : m_cursor(cursor) { ++g_cursors; }
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  unsigned long GetHandle() const { return m_cursor->GetHandle(); }

 private:
  ~CASCursor() { --g_cursors; }
  // Starts at 1: this is the reference that LoadCursor's returned handle passes to the script.
  std::int32_t m_refCount = 1;
  std::unique_ptr<Graphics::ICursor> m_cursor;
};

bool IsAltKeyDown() { return GUI::IsModifierKeyDown(GUI::Modifier::Alt); }
bool IsShiftKeyDown() { return GUI::IsModifierKeyDown(GUI::Modifier::Shift); }
// No key of a PC keyboard is the Command key.
bool IsCmdKeyDown() { return false; }
bool IsCtrlKeyDown() { return GUI::IsModifierKeyDown(GUI::Modifier::Control); }

// The index is unsigned, so a script's -1 arrives as 4294967295 and gives false, as does 5; only 0
// to 4 reach the GUI call.
bool IsButtonDown(asUINT index) { return index <= 4 && GUI::IsMouseButtonDown(static_cast<int>(index)); }
int GetXPosition() { return GUI::GetNativeCursorPosition().x; }
int GetYPosition() { return GUI::GetNativeCursorPosition().y; }

// Names compared whole and case-sensitively, with their index in the cursor table.
constexpr struct {
  const char* name;
  // Not the position in this array: "system::wait" is listed ninth but has index 3.
  int index;
} kSystemCursors[] = {
    {"system::normal", 0},       {"system::hand", 1},          {"system::cross", 2},
    {"system::size", 5},         {"system::size_h", 6},        {"system::size_v", 7},
    {"system::size_up_left", 8}, {"system::size_up_right", 9}, {"system::wait", 3},
    {"system::no", 10},          {"system::Ibeam", 12},        {"system::working", 11},
    {"system::up", 4},           {"system::open_hand", 13},
};

// A cursor file is resolved inside the sandbox like every file a skin names.
CASCursor* LoadCursor(const std::string& name) {
  Graphics::ICursor* cursor = nullptr;
  // The prefix decides the branch for good: an unknown name such as "system::foo" matches no entry
  // and returns null, and is never tried as a file.
  if (name.rfind("system::", 0) == 0) {
    for (const auto& entry : kSystemCursors)
      if (name == entry.name) cursor = GUI::CreateSystemCursor(entry.index);
  } else if (!name.empty()) {
    CASEngine* engine = CASEngine::FromActiveContext();
    const std::string allowed =
        engine ? engine->GetSandbox().CheckRead(name, "LoadCursor", engine->GetMessageLog()) : std::string();
    if (!allowed.empty()) cursor = GUI::GetResourcesManager().GetCursor(allowed.c_str());
  }
  return cursor ? new CASCursor(cursor) : nullptr;
}

// The handle argument carries a reference that this call releases. No cursor hides it.
void SetCursor(CASCursor* cursor) {
  // The handle must be read before Release, which may delete the cursor.
  unsigned long handle = cursor ? cursor->GetHandle() : 0;
  if (handle == 0) handle = GUI::GetHiddenCursor();
  if (cursor) cursor->Release();
  CASEngine* engine = CASEngine::FromActiveContext();
  if (engine && engine->GetCursorWindow() != 0) GUI::SetNativeWindowCursor(engine->GetCursorWindow(), handle);
}

}  // namespace

int CountScriptCursors() noexcept { return g_cursors; }

void RegisterScriptKeyboardMouse(CASEngine& owner) {
  asIScriptEngine* engine = owner.GetScriptEngine();
  if (!engine) return;
  engine->SetDefaultNamespace("Wz::Keyboard");
  engine->RegisterGlobalFunction("bool IsAltKeyDown()", asFUNCTION(IsAltKeyDown), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool IsShiftKeyDown()", asFUNCTION(IsShiftKeyDown), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool IsCmdKeyDown()", asFUNCTION(IsCmdKeyDown), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool IsCtrlKeyDown()", asFUNCTION(IsCtrlKeyDown), asCALL_CDECL);
  engine->SetDefaultNamespace("Wz::Mouse");
  engine->RegisterGlobalFunction("bool IsButtonDown(uint index)", asFUNCTION(IsButtonDown), asCALL_CDECL);
  engine->RegisterGlobalFunction("int GetXPosition()", asFUNCTION(GetXPosition), asCALL_CDECL);
  engine->RegisterGlobalFunction("int GetYPosition()", asFUNCTION(GetYPosition), asCALL_CDECL);
  // The type has to be registered before the two functions below, whose declarations name it.
  engine->RegisterObjectType("Cursor", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("Cursor", asBEHAVE_ADDREF, "void f()", asMETHOD(CASCursor, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Cursor", asBEHAVE_RELEASE, "void f()", asMETHOD(CASCursor, Release),
                                  asCALL_THISCALL);
  engine->RegisterGlobalFunction("Cursor@ LoadCursor(string cursor)", asFUNCTION(LoadCursor), asCALL_CDECL);
  engine->RegisterGlobalFunction("void SetCursor(Cursor@ cursor)", asFUNCTION(SetCursor), asCALL_CDECL);
  engine->SetDefaultNamespace("");
}

}  // namespace Wexel::AngelScriptEngine
