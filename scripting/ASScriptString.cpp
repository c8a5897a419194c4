/*
 * Registers std::string as the script type "string", with its operators, searches, formatting,
 * parsing, split and join. Operations that may lengthen a script's string first pass through
 * MakeRoom, which charges the new buffer to the script's memory budget or raises a script
 * exception; Destruct gives the charge back. The charge belongs to the buffer, so a string
 * returned by value carries it along. String literals live apart from this in a counted factory
 * shared by all engines. RegisterScriptString has to run before RegisterScriptStringUtils, whose
 * functions also need the array type.
 */
#include "scripting/ASScriptString.h"

#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>

#include "scripting/ASCallingConvention.h"
#include "scripting/ASScriptBudget.h"

// A free function taking its object last, or a plain global function.
#define WZ_OBJLAST(F)                                                                          \
  (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? WRAP_OBJ_LAST(F) : asFUNCTION(F)), \
      (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? AngelScript::asCALL_GENERIC    \
                                                              : AngelScript::asCALL_CDECL_OBJLAST)
// Expands to two arguments, the function and its calling convention. Both ask the same question,
// so a generic wrapper is never registered with a native convention or the reverse.
#define WZ_GLOBAL(F)                                                                        \
  (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? WRAP_FN(F) : asFUNCTION(F)),    \
      (::Wexel::AppEngineAngelScript::UsesGenericConvention() ? AngelScript::asCALL_GENERIC \
                                                              : AngelScript::asCALL_CDECL)

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

// Named apart: the folder builds as one unit, beside other files' helpers.
namespace {
namespace StringOps {

using String = std::string;

// The heap bytes a string holds beyond itself (none while it fits inline).
std::size_t HeapBytes(const String& text) {
  // The capacity of an empty string is the inline room. Where that is 15, a capacity of 15 counts
  // 0 bytes and one of 30 counts 31, with the terminator.
  return text.capacity() > String().capacity() ? text.capacity() + 1 : 0;
}

// Without a running script there is no context and nothing is raised; callers must still act on
// their own failure result.
void SetScriptException(const char* text) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(text);
}

// Gives text room for size bytes, counted before it is taken; false (text left
// alone, a script exception raised) past the budget.
bool MakeRoom(String& text, std::size_t size) {
  if (size <= text.capacity()) return true;
  // Doubling keeps repeated appends cheap. With a capacity of 15 and 20 bytes wanted it tries 30
  // and charges 31; if the budget refuses, it settles for 20 and charges 21.
  std::size_t capacity = std::max(size, 2 * text.capacity());
  if (!ChargeScriptMemory(capacity + 1)) {
    capacity = size;
    // The size test comes first, so a length that std::string cannot hold ends as a script
    // exception and not as a C++ exception from reserve.
    if (size >= text.max_size() || !ChargeScriptMemory(capacity + 1)) {
      SetScriptException("Out of script memory");
      return false;
    }
  }
  String grown;
  grown.reserve(capacity);
  // reserve may allocate more than asked for. The charge is corrected to the real capacity, as
  // Destruct later releases exactly HeapBytes.
  const std::size_t taken = HeapBytes(grown);
  if (taken > capacity + 1) ChargeScriptMemory(taken - capacity - 1);
  if (taken < capacity + 1) ReleaseScriptMemory(capacity + 1 - taken);
  grown.append(text);
  // Old and new buffer are both counted while the text is copied. After the swap the old one is
  // freed with grown on return.
  ReleaseScriptMemory(HeapBytes(text));
  text.swap(grown);
  return true;
}

// The string constants of compiled scripts, shared by their text.
class CStringFactory : public asIStringFactory {
 public:
  const void* GetStringConstant(const char* data, asUINT length) override {
    std::lock_guard lock(m_mutex);
    // The address of a key in an unordered_map survives rehashing, so it can be handed out as the
    // constant until its entry is erased.
    auto [entry, added] = m_constants.try_emplace(String(data, length), 0);
    ++entry->second;
    return &entry->first;
  }
  int ReleaseStringConstant(const void* constant) override {
    std::lock_guard lock(m_mutex);
    const auto found = m_constants.find(*static_cast<const String*>(constant));
    if (found == m_constants.end()) return asERROR;
    // Each GetStringConstant needs one release; the text goes away with the last one.
    if (--found->second == 0) m_constants.erase(found);
    return asSUCCESS;
  }
  int GetRawStringData(const void* constant, char* data, asUINT* length) const override {
    const auto& text = *static_cast<const String*>(constant);
    // Either output may be null, so a caller can ask for the length first and for the bytes once
    // it has a buffer.
    if (length) *length = static_cast<asUINT>(text.size());
    if (data) std::memcpy(data, text.data(), text.size());
    return asSUCCESS;
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<String, int> m_constants;
};

CStringFactory& Factory() {
  // Shared by the engines of every thread; kept to the end, as engines may outlive statics.
  static auto* factory = new CStringFactory;
  return *factory;
}

// The engine passes raw memory, hence the placement new. An empty string has no heap buffer and
// needs no charge.
void Construct(String* self) { new (self) String(); }
void CopyConstruct(const String& other, String* self) {
  // Starts as a valid empty string, so that Destruct can still run on it if the budget refuses the
  // copy.
  new (self) String();
  if (MakeRoom(*self, other.size())) self->append(other);
}
void Destruct(String* self) {
  // Must come before the destructor, while the capacity can still be read.
  ReleaseScriptMemory(HeapBytes(*self));
  self->~String();
}

String& Assign(const String& other, String& self) {
  // On refusal self keeps its old text. After MakeRoom the capacity suffices, so assign does not
  // reallocate and the charge stays exact; the other writers rely on the same.
  if (&other != &self && MakeRoom(self, other.size())) self.assign(other);
  return self;
}
String& AddAssign(const String& other, String& self) {
  // Appending a copy keeps the source apart from the target in s += s.
  if (MakeRoom(self, self.size() + other.size())) self.append(String(other));
  return self;
}
// The object comes last in these functions, so the left operand is the second parameter: "a" + "b"
// arrives as right "b" and left "a".
String Add(const String& right, const String& left) {
  String result;
  if (MakeRoom(result, left.size() + right.size())) (result += left) += right;
  return result;
}
bool Equals(const String& other, const String& self) { return self == other; }
// The sign is seen from self: "a" compared with "b" gives -1. The engine derives the script's <,
// <=, > and >= from it.
int Compare(const String& other, const String& self) { return self < other ? -1 : (self > other ? 1 : 0); }
asUINT Length(const String& self) { return static_cast<asUINT>(self.size()); }
bool IsEmpty(const String& self) { return self.empty(); }
void Resize(asUINT size, String& self) {
  // Growth fills with zero bytes. Shrinking keeps the buffer, so the charge does not change.
  if (MakeRoom(self, size)) self.resize(size);
}
char* CharAt(asUINT index, String& self) {
  if (index < self.size()) return &self[index];
  // The null result is allowed only together with the exception, which stops the script before it
  // uses the reference.
  SetScriptException("Out of range");
  return nullptr;
}

// The add-on's text of a value: the stream's default form.
template <typename T>
String ValueText(T value) {
  std::ostringstream stream;
  // The classic locale keeps the point as decimal sign whatever the host's locale. The stream's
  // default precision is six digits: 3.14159265 becomes "3.14159" and 1234567.0 becomes
  // "1.23457e+06".
  stream.imbue(std::locale::classic());
  if constexpr (std::is_same_v<T, bool>) {
    stream << (value ? "true" : "false");
  } else {
    stream << value;
  }
  return stream.str();
}
template <typename T>
String& AssignValue(T value, String& self) {
  return Assign(ValueText(value), self);
}
template <typename T>
String& AddAssignValue(T value, String& self) {
  return AddAssign(ValueText(value), self);
}
template <typename T>
String AddValue(T value, const String& self) {
  // Serves opAdd, the string on the left: "x" + 5 gives "x5". AddValueBefore serves opAdd_r and
  // gives "5x" for 5 + "x".
  return Add(ValueText(value), self);
}
template <typename T>
String AddValueBefore(T value, const String& self) {
  return Add(self, ValueText(value));
}

String Substring(asUINT start, int count, const String& self) {
  String result;
  // A start at or past the end gives an empty string, not an exception.
  if (start >= self.size() || count == 0) return result;
  // A negative count means up to the end. For "hello", start 1 and count 3 give "ell"; start 3 and
  // count 10 are cut to "lo".
  const std::size_t length =
      count < 0 ? self.size() - start : std::min<std::size_t>(count, self.size() - start);
  if (MakeRoom(result, length)) result.assign(self, start, length);
  return result;
}
// npos becomes -1 when converted to int, which is what scripts get for "not found" from all the
// searches.
int FindFirst(const String& sub, asUINT start, const String& self) { return int(self.find(sub, start)); }
int FindFirstOf(const String& sub, asUINT start, const String& self) {
  return int(self.find_first_of(sub, start));
}
int FindFirstNotOf(const String& sub, asUINT start, const String& self) {
  return int(self.find_first_not_of(sub, start));
}
// The default start of -1 becomes npos as size_t, so the search begins at the end of the string.
int FindLast(const String& sub, int start, const String& self) { return int(self.rfind(sub, size_t(start))); }
int FindLastOf(const String& sub, int start, const String& self) {
  return int(self.find_last_of(sub, size_t(start)));
}
int FindLastNotOf(const String& sub, int start, const String& self) {
  return int(self.find_last_not_of(sub, size_t(start)));
}
void Insert(asUINT position, const String& other, String& self) {
  // A position equal to the size is valid and appends. The check comes first because std::string
  // would throw a C++ exception past the end.
  if (position > self.size()) return SetScriptException("Out of range");
  if (MakeRoom(self, self.size() + other.size())) self.insert(position, String(other));
}
void Erase(asUINT position, int count, String& self) {
  if (position > self.size()) return SetScriptException("Out of range");
  // A negative count erases up to the end, and a larger one than remains is cut by std::string.
  // The buffer stays, and so does its charge.
  self.erase(position, count < 0 ? String::npos : std::size_t(count));
}

// printf's form of the add-on's options: l left, + sign, space, 0 pad, h/H hex, e/E exponent.
String FormatSpec(const String& options, const char* integer, const char* hexSmall, const char* hexLarge) {
  String spec = "%";
  if (options.find('l') != String::npos) spec += '-';
  if (options.find('+') != String::npos) spec += '+';
  if (options.find(' ') != String::npos) spec += ' ';
  if (options.find('0') != String::npos) spec += '0';
  // A small h wins over a capital one. Options "0" with a width of 6 turn 42 into "000042", and
  // "l" turns it into "42" with four spaces behind.
  if (options.find('h') != String::npos) return spec + hexSmall;
  if (options.find('H') != String::npos) return spec + hexLarge;
  return spec + integer;
}
// Prints into a buffer of room bytes, terminator included, then cuts the string to the length
// written. The result keeps the whole buffer, and its charge, until it is destroyed.
template <typename T>
String Formatted(std::size_t room, const String& spec, int width, int precision, T value,
                 bool withPrecision) {
  String result;
  if (!MakeRoom(result, room)) return result;
  result.resize(room);
  const int written = withPrecision
                          ? std::snprintf(result.data(), room, spec.c_str(), width, precision, value)
                          : std::snprintf(result.data(), room, spec.c_str(), width, value);
  // snprintf returns the length it would have needed, so the value is capped at what fits; a
  // negative one means failure and gives an empty string.
  result.resize(written < 0 ? 0 : std::min<std::size_t>(written, room - 1));
  return result;
}
String FormatInt(asINT64 value, const String& options, asUINT width) {
  const String spec = FormatSpec(options, "*" PRId64, "*" PRIx64, "*" PRIX64);
  // The limit keeps the width positive as an int; printf would take a negative one as a request
  // for left alignment. The buffer uses the full width, so a huge one meets the budget in
  // MakeRoom.
  return Formatted(std::size_t(width) + 30, spec, int(std::min<asUINT>(width, 1u << 30)), 0, value, false);
}
String FormatUInt(asQWORD value, const String& options, asUINT width) {
  const String spec = FormatSpec(options, "*" PRIu64, "*" PRIx64, "*" PRIX64);
  return Formatted(std::size_t(width) + 30, spec, int(std::min<asUINT>(width, 1u << 30)), 0, value, false);
}
String FormatFloat(double value, const String& options, asUINT width, asUINT precision) {
  const char* form = options.find('e') != String::npos   ? "*.*e"
                     : options.find('E') != String::npos ? "*.*E"
                                                         : "*.*f";
  // h and H have no meaning for floating point, so all three forms are the same.
  const String spec = FormatSpec(options, form, form, form);
  // Fixed notation of a large value needs its integer digits too.
  const std::size_t room = std::size_t(width) + precision + 350;
  return Formatted(room, spec, int(std::min<asUINT>(width, 1u << 30)),
                   int(std::min<asUINT>(precision, 1u << 30)), value, true);
}

// Reads an optional sign and then digits up to the first character that is none. Spaces and
// prefixes are not skipped: "0x1F" in base 16 gives 0 with a byteCount of 1.
template <typename T>
T ParseDigits(const String& text, asUINT base, asUINT* byteCount) {
  if (base != 10 && base != 16) {
    if (byteCount) *byteCount = 0;
    return 0;
  }
  const char* end = text.c_str();
  bool negative = false;
  if (*end == '-') {
    negative = true;
    ++end;
  } else if (*end == '+') {
    ++end;
  }
  T value = 0;
  for (;; ++end) {
    int digit = -1;
    if (*end >= '0' && *end <= '9')
      digit = *end - '0';
    else if (base == 16 && *end >= 'a' && *end <= 'f')
      digit = *end - 'a' + 10;
    else if (base == 16 && *end >= 'A' && *end <= 'F')
      digit = *end - 'A' + 10;
    // The terminator of c_str is no digit either, so the loop ends at the end of the text at the
    // latest.
    if (digit < 0) break;
    // "7F" in base 16 goes from 7 to 7 * 16 + 15 = 127.
    value = T(value * base + T(digit));
  }
  // The sign counts as well: "-12ab" in base 10 gives -12 and 3.
  if (byteCount) *byteCount = asUINT(end - text.c_str());
  return negative ? T(-value) : value;
}
asINT64 ParseInt(const String& text, asUINT base, asUINT* byteCount) {
  return ParseDigits<asINT64>(text, base, byteCount);
}
asQWORD ParseUInt(const String& text, asUINT base, asUINT* byteCount) {
  return ParseDigits<asQWORD>(text, base, byteCount);
}
double ParseFloat(const String& text, asUINT* byteCount) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod skips leading spaces and they are counted: " 2.5x" gives 2.5 and 4. Without a number,
  // end stays at the start and both results are 0.
  if (byteCount) *byteCount = asUINT(end - text.c_str());
  return value;
}

// Gives one piece more than there are delimiters: "a,b," split at "," is "a", "b" and "". An empty
// string gives one empty piece, and an empty delimiter gives the whole text as one piece.
CScriptArray* Split(const String& delimiter, const String& self) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return nullptr;
  asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
  CScriptArray* pieces = CScriptArray::Create(type);
  if (!pieces) return nullptr;
  std::size_t start = 0;
  for (asUINT count = 0;; ++count) {
    const std::size_t found = delimiter.empty() ? String::npos : self.find(delimiter, start);
    pieces->Resize(count + 1);
    if (pieces->GetSize() != count + 1) break;  // out of memory, an exception is set
    auto* piece = static_cast<String*>(pieces->At(count));
    const std::size_t length = (found == String::npos ? self.size() : found) - start;
    // The array's elements are script strings, so each piece is charged like any other. On refusal
    // the array built so far is returned, with the exception already set.
    if (!MakeRoom(*piece, length)) break;
    piece->assign(self, start, length);
    if (found == String::npos) break;
    start = found + delimiter.size();
  }
  return pieces;
}

String Join(const CScriptArray& pieces, const String& delimiter) {
  std::size_t size = 0;
  for (asUINT i = 0; i < pieces.GetSize(); ++i)
    size += static_cast<const String*>(pieces.At(i))->size() + (i ? delimiter.size() : 0);
  String result;
  if (!MakeRoom(result, size)) return result;
  for (asUINT i = 0; i < pieces.GetSize(); ++i) {
    if (i) result += delimiter;
    result += *static_cast<const String*>(pieces.At(i));
  }
  return result;
}

// Gives the string type its operators for one value type, with the value on either side of the
// plus.
template <typename T>
void RegisterValueForms(asIScriptEngine* engine, const char* type) {
  const String t = type;
  engine->RegisterObjectMethod("string", ("string &opAssign(" + t + ")").c_str(), WZ_OBJLAST(AssignValue<T>));
  engine->RegisterObjectMethod("string", ("string &opAddAssign(" + t + ")").c_str(),
                               WZ_OBJLAST(AddAssignValue<T>));
  engine->RegisterObjectMethod("string", ("string opAdd(" + t + ") const").c_str(), WZ_OBJLAST(AddValue<T>));
  engine->RegisterObjectMethod("string", ("string opAdd_r(" + t + ") const").c_str(),
                               WZ_OBJLAST(AddValueBefore<T>));
}

void RegisterSearches(asIScriptEngine* engine) {
  engine->RegisterObjectMethod("string", "string substr(uint start = 0, int count = -1) const",
                               WZ_OBJLAST(Substring));
  engine->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const",
                               WZ_OBJLAST(FindFirst));
  engine->RegisterObjectMethod("string", "int findFirstOf(const string &in, uint start = 0) const",
                               WZ_OBJLAST(FindFirstOf));
  engine->RegisterObjectMethod("string", "int findFirstNotOf(const string &in, uint start = 0) const",
                               WZ_OBJLAST(FindFirstNotOf));
  engine->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const",
                               WZ_OBJLAST(FindLast));
  engine->RegisterObjectMethod("string", "int findLastOf(const string &in, int start = -1) const",
                               WZ_OBJLAST(FindLastOf));
  engine->RegisterObjectMethod("string", "int findLastNotOf(const string &in, int start = -1) const",
                               WZ_OBJLAST(FindLastNotOf));
  engine->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", WZ_OBJLAST(Insert));
  engine->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", WZ_OBJLAST(Erase));
}

void RegisterFormatting(asIScriptEngine* engine) {
  engine->RegisterGlobalFunction(
      "string formatInt(int64 val, const string &in options = \"\", uint width = 0)", WZ_GLOBAL(FormatInt));
  engine->RegisterGlobalFunction(
      "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
      WZ_GLOBAL(FormatUInt));
  engine->RegisterGlobalFunction(
      "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
      WZ_GLOBAL(FormatFloat));
  engine->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                 WZ_GLOBAL(ParseInt));
  engine->RegisterGlobalFunction(
      "uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)", WZ_GLOBAL(ParseUInt));
  engine->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)",
                                 WZ_GLOBAL(ParseFloat));
}

}  // namespace StringOps
}  // namespace

void RegisterScriptString(asIScriptEngine* engine) {
  using namespace StringOps;
  // The type has to exist before the factory, behaviours and methods that name it. Its traits come
  // from std::string itself, as native calls pass it by the platform's rules for that class.
  engine->RegisterObjectType("string", sizeof(std::string), asOBJ_VALUE | asGetTypeTraits<std::string>());
  engine->RegisterStringFactory("string", &Factory());
  engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", WZ_OBJLAST(Construct));
  engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                  WZ_OBJLAST(CopyConstruct));
  engine->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", WZ_OBJLAST(Destruct));
  engine->RegisterObjectMethod("string", "string &opAssign(const string &in)", WZ_OBJLAST(Assign));
  engine->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", WZ_OBJLAST(AddAssign));
  engine->RegisterObjectMethod("string", "bool opEquals(const string &in) const", WZ_OBJLAST(Equals));
  engine->RegisterObjectMethod("string", "int opCmp(const string &in) const", WZ_OBJLAST(Compare));
  engine->RegisterObjectMethod("string", "string opAdd(const string &in) const", WZ_OBJLAST(Add));
  engine->RegisterObjectMethod("string", "uint length() const", WZ_OBJLAST(Length));
  engine->RegisterObjectMethod("string", "void resize(uint)", WZ_OBJLAST(Resize));
  engine->RegisterObjectMethod("string", "bool isEmpty() const", WZ_OBJLAST(IsEmpty));
  engine->RegisterObjectMethod("string", "uint8 &opIndex(uint)", WZ_OBJLAST(CharAt));
  // One function serves both forms; the const in the declaration is what stops scripts from
  // writing through a const string.
  engine->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", WZ_OBJLAST(CharAt));
  RegisterValueForms<double>(engine, "double");
  RegisterValueForms<float>(engine, "float");
  RegisterValueForms<asINT64>(engine, "int64");
  RegisterValueForms<asQWORD>(engine, "uint64");
  RegisterValueForms<bool>(engine, "bool");
  RegisterSearches(engine);
  RegisterFormatting(engine);
}

// Separate because these declarations name array<string>: both the string type and the array
// add-on must be registered by then.
void RegisterScriptStringUtils(asIScriptEngine* engine) {
  using namespace StringOps;
  engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const", WZ_OBJLAST(Split));
  engine->RegisterGlobalFunction("string join(const array<string> &in, const string &in)", WZ_GLOBAL(Join));
}

}  // namespace Wexel::AngelScriptEngine
