/*
 * Registers a two-way character iterator and three helper functions for UTF-8 strings in the
 * script namespace utf8. The iterator keeps its own copy of the text, a byte position and a flag
 * for the state before the first character. A move shifts the position by whole code points and
 * then reads the character found there. Errors of the UTF-8 library arrive as C++ exceptions: the
 * iterator answers them with an empty string, Length with a script exception.
 */
#include "scripting/ASUtf8.h"

#include <utf8.h>

#include <new>
#include <string>

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

// Characters are handed out as the bytes of one code point; every failure of the
// library becomes the empty string.
class CASUtf8Iterator {
 public:
  CASUtf8Iterator() = default;
  explicit CASUtf8Iterator(const std::string& text) : m_text(text) {}
  CASUtf8Iterator(const CASUtf8Iterator& other)
      : m_text(other.m_text), m_position(other.m_position), m_beforeFirst(other.m_beforeFirst) {}
  CASUtf8Iterator& operator=(const CASUtf8Iterator&) = delete;

  // With the flag cleared, Next(0) reads at position 0 without moving; an empty text gives the
  // empty string.
  std::string First() {
    m_position = 0;
    m_beforeFirst = false;
    return Next(0);
  }
  std::string Last() {
    // One past the last byte, so that a single step back lands on the last character: for "aé", 3
    // bytes, from 3 to 1.
    m_position = m_text.size();
    return Previous(1);
  }
  std::string Next(asUINT increment) {
    try {
      if (increment != 0) {
        // Leaving the state before the first character uses up one step without moving, so on a
        // fresh iterator Next(1) gives the first character and Next(2) the second.
        if (m_beforeFirst) --increment;
        m_beforeFirst = false;
        for (asUINT i = 0; i < increment; ++i) StepForward();
      }
      if (m_beforeFirst) return {};
      return Current();
    } catch (const ::utf8::exception&) {
      return {};
    }
  }
  std::string Previous(asUINT increment) {
    try {
      for (asUINT i = 0; i < increment; ++i) StepBack();
      std::string character = Current();
      m_beforeFirst = false;
      return character;
    } catch (const ::utf8::not_enough_room&) {
      // After a step back past the start, the flag makes the following Next(1) return the first
      // character again.
      m_beforeFirst = true;
      return {};
    } catch (const ::utf8::exception&) {
      return {};
    }
  }
  // A byte offset, not a character count: in "aéb" the b is at 3. Before the first character and
  // at the end it is -1.
  int Index() const {
    if (m_beforeFirst || m_position == m_text.size()) return -1;
    return static_cast<int>(m_position);
  }

 private:
  void StepForward() {
    auto it = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
    ::utf8::next(it, m_text.cend());
    // Not reached when the library throws, so a failed step forward leaves the position where it
    // was.
    m_position = static_cast<std::size_t>(it - m_text.cbegin());
  }
  void StepBack() {
    auto it = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
    try {
      ::utf8::prior(it, m_text.cbegin());
    } catch (...) {
      // The library moves the iterator passed to it even when it then throws; the place it reached
      // is kept before the error goes on to Previous.
      m_position = static_cast<std::size_t>(it - m_text.cbegin());
      throw;
    }
    m_position = static_cast<std::size_t>(it - m_text.cbegin());
  }
  std::string Current() const {
    auto it = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
    const std::uint32_t codePoint = ::utf8::next(it, m_text.cend());
    // Room for the four bytes a code point can take and the zero that ends the string.
    char buffer[5] = {};
    ::utf8::append(static_cast<char32_t>(codePoint), buffer);
    return std::string(buffer);
  }

  std::string m_text;
  std::size_t m_position = 0;
  bool m_beforeFirst = true;
};

// The script engine supplies the memory and passes it last, as asCALL_CDECL_OBJLAST demands.
// Destruct likewise ends the object without freeing that memory.
void Construct(void* memory) { new (memory) CASUtf8Iterator(); }
void ConstructWithText(const std::string& text, void* memory) { new (memory) CASUtf8Iterator(text); }
void ConstructCopy(const CASUtf8Iterator& other, void* memory) { new (memory) CASUtf8Iterator(other); }
void Destruct(CASUtf8Iterator* iterator) { iterator->~CASUtf8Iterator(); }

bool IsValid(const std::string& text) { return ::utf8::is_valid(text.begin(), text.end()); }

std::string ReplaceInvalid(const std::string& text) {
  std::string repaired;
  ::utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
  return repaired;
}

// The library's exception must not unwind through the script library's call glue.
asUINT Length(const std::string& text) {
  try {
    // Counts code points, not bytes: "aé" has 3 bytes and gives 2.
    return static_cast<asUINT>(::utf8::distance(text.begin(), text.end()));
  } catch (const ::utf8::exception&) {
    if (asIScriptContext* context = asGetActiveContext())
      context->SetException("Caught an exception from the application");
    return 0;
  }
}

}  // namespace

void RegisterScriptUtf8(asIScriptEngine* engine) {
  // Copied before the namespace changes, so that the last call can restore it for later
  // registrations.
  const std::string previous = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace("utf8");
  engine->RegisterObjectType("iterator", sizeof(CASUtf8Iterator), asOBJ_VALUE | asOBJ_APP_CLASS_CDK);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                  asFUNCTION(ConstructWithText), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)",
                                  asFUNCTION(ConstructCopy), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("iterator", "string first()", asMETHOD(CASUtf8Iterator, First),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", "string last()", asMETHOD(CASUtf8Iterator, Last), asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", "string next(uint inc=1)", asMETHOD(CASUtf8Iterator, Next),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", "string previous(uint inc=1)", asMETHOD(CASUtf8Iterator, Previous),
                               asCALL_THISCALL);
  engine->RegisterObjectMethod("iterator", "int index()const", asMETHOD(CASUtf8Iterator, Index),
                               asCALL_THISCALL);
  engine->RegisterGlobalFunction("bool isValid(const string& in)", asFUNCTION(IsValid), asCALL_CDECL);
  engine->RegisterGlobalFunction("string replaceInvalid(const string& in)", asFUNCTION(ReplaceInvalid),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("uint length(const string& in)", asFUNCTION(Length), asCALL_CDECL);
  engine->SetDefaultNamespace(previous.c_str());
}

}  // namespace Wexel::AngelScriptEngine
