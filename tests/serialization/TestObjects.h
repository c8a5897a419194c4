// Small persisted objects that exercise the streams the way the system's objects do:
// every value kind, nesting, and keys that come and go.
#pragma once

#include "serialization/DataStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SerializationTest {

using namespace Wexel::Serialization;

// Bit-exact comparison, so that NaN equals NaN and 0.0 differs from -0.0.
template <typename T>
bool SameBits(T a, T b) {
  // Only suitable for types without padding bytes, such as float and double, because padding would
  // be compared too.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads one item with the pattern every persisted object follows: on failure keep the
// value when the stream is incremental, else reset it to its default.
template <typename T, typename Read>
void ReadOrDefault(const IReadDataStream& stream, T& value, const T& defaultValue, Read&& read) {
  // Keeping the old value works only if read leaves value untouched when it fails.
  if (!read(value) && !stream.GetStreamFlag()) value = defaultValue;
}

// A missing nested object is reset by letting it read from an empty stream whose flag is false.
// Each of its reads then fails and falls back to the default, and nested objects repeat this one
// level down: a missing CChild ends with x = 0 and deeper.n = 0.
inline void ReadObjectOrDefault(const IReadDataStream& stream, const char* key, IDeSerialize& object) {
  if (stream.ReadObject(key, object)) return;
  if (stream.GetStreamFlag()) return;
  CEmptyDataObject empty(stream.GetAttributes(), false);
  object.DeSerializeFrom(empty);
}

// Takes ownership of an array made with new[] and frees it on return. Null gives an empty string,
// so callers that must tell the two apart have to check the pointer first.
inline std::string TakeText(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

struct CDeeper : ISerializable {
  std::int32_t n = 0;
  bool SerializeTo(IWriteDataStream& s) const override { return s.WriteInt("n", n); }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    ReadOrDefault(s, n, 0, [&](std::int32_t& v) { return s.ReadInt("n", v); });
    // A missing item is not a failure, because the default or the kept value is a valid outcome.
    return true;
  }
};

struct CChild : ISerializable {
  double x = 0;
  CDeeper deeper;
  bool SerializeTo(IWriteDataStream& s) const override {
    // The && stops at the first failure, so deeper is not written if x could not be.
    return s.WriteDouble("x", x) && s.WriteObject("deeper", deeper);
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    ReadOrDefault(s, x, 0.0, [&](double& v) { return s.ReadDouble("x", v); });
    ReadObjectOrDefault(s, "deeper", deeper);
    return true;
  }
};

// One item of every kind and a nested object two levels deep.
struct CAllKinds : ISerializable {
  bool b = false;
  std::int32_t i = 0;
  std::int64_t i64 = 0;
  float f = 0;
  double d = 0;
  std::string s;
  std::vector<std::uint8_t> data;
  CChild child;

  static CAllKinds Sample() {
    CAllKinds o;
    o.b = true;
    o.i = -7;
    // This is -(2^53 + 1), which a double cannot hold: a detour through double would turn the
    // final 3 into a 2.
    o.i64 = -9007199254740993LL;
    // 0.1 has no exact binary form, so a text form must carry enough digits to restore the same
    // bits, for float and double separately.
    o.f = 0.1f;
    o.d = 0.1;
    // These characters have a special meaning in XML and must be escaped in an attribute.
    o.s = "a<b&\"c\"'";
    // The leading zero byte would cut the data short if it were handled as text.
    o.data = {0x00, 0x01, 0x02, 0xFF};
    o.child.x = 1.5;
    o.child.deeper.n = 3;
    return o;
  }

  bool SerializeTo(IWriteDataStream& st) const override {
    bool ok = st.WriteBool("b", b);
    // The write stands before && ok, so it runs even after an earlier failure. With the operands
    // swapped, one failure would skip all remaining items.
    ok = st.WriteInt("i", i) && ok;
    ok = st.WriteInt64("i64", i64) && ok;
    ok = st.WriteFloat("f", f) && ok;
    ok = st.WriteDouble("d", d) && ok;
    ok = st.WriteString("s", s.c_str()) && ok;
    ok = st.WriteData("data", data.data(), data.size()) && ok;
    ok = st.WriteObject("child", child) && ok;
    return ok;
  }

  bool DeSerializeFrom(const IReadDataStream& st) override {
    ReadOrDefault(st, b, false, [&](bool& v) { return st.ReadBool("b", v); });
    ReadOrDefault(st, i, 0, [&](std::int32_t& v) { return st.ReadInt("i", v); });
    ReadOrDefault(st, i64, std::int64_t(0), [&](std::int64_t& v) { return st.ReadInt64("i64", v); });
    ReadOrDefault(st, f, 0.0f, [&](float& v) { return st.ReadFloat("f", v); });
    ReadOrDefault(st, d, 0.0, [&](double& v) { return st.ReadDouble("d", v); });
    ReadOrDefault(st, s, std::string(), [&](std::string& v) {
      char* text = nullptr;
      // Returning before v is assigned keeps the old text, which ReadOrDefault needs for
      // incremental streams.
      if (!st.ReadString("s", text)) return false;
      v = TakeText(text);
      return true;
    });
    ReadOrDefault(st, data, std::vector<std::uint8_t>(), [&](std::vector<std::uint8_t>& v) {
      std::uint8_t* bytes = nullptr;
      std::uint64_t size = 0;
      if (!st.ReadData("data", bytes, size)) return false;
      // The stream hands over the array, and owned frees it even if assign throws.
      std::unique_ptr<std::uint8_t[]> owned(bytes);
      v.assign(bytes, bytes + size);
      return true;
    });
    ReadObjectOrDefault(st, "child", child);
    return true;
  }

  bool operator==(const CAllKinds& o) const {
    return b == o.b && i == o.i && i64 == o.i64 && SameBits(f, o.f) && SameBits(d, o.d) && s == o.s &&
           data == o.data && SameBits(child.x, o.child.x) && child.deeper.n == o.child.deeper.n;
  }
};

// A state whose keys come and go: six optional slots "k0".."k5", a counter, and a
// nested part with an optional number and an optional text.
struct CToySub : ISerializable {
  // An empty optional writes no key. On reading, a missing key clears it in a complete stream and
  // keeps it in an incremental one, where missing means unchanged.
  std::optional<double> a;
  std::optional<std::string> name;
  bool SerializeTo(IWriteDataStream& s) const override {
    if (a) s.WriteDouble("a", *a);
    if (name) s.WriteString("name", name->c_str());
    return true;
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    // Reading into a local first avoids giving the optional a value before the read has succeeded.
    double v = 0;
    if (s.ReadDouble("a", v))
      a = v;
    else if (!s.GetStreamFlag())
      a.reset();
    char* text = nullptr;
    if (s.ReadString("name", text))
      name = TakeText(text);
    else if (!s.GetStreamFlag())
      name.reset();
    return true;
  }
  bool operator==(const CToySub& o) const {
    return a.has_value() == o.a.has_value() && (!a || SameBits(*a, *o.a)) && name == o.name;
  }
};

struct CToyState : ISerializable {
  std::array<std::optional<double>, 6> slots{};
  std::int32_t counter = 0;
  CToySub sub;
  // The three fields from here on record how the object was read. They are neither streamed nor
  // compared by SameState.
  int reads = 0;           // DeSerializeFrom calls
  int lastItemsFound = 0;  // items present in the last top-level stream read
  bool lastFlag = false;

  // i must be below 6, the number of slots; there is no range check.
  static const char* SlotKey(std::size_t i) {
    static const char* keys[] = {"k0", "k1", "k2", "k3", "k4", "k5"};
    return keys[i];
  }

  bool SerializeTo(IWriteDataStream& s) const override {
    // Empty slots leave no key behind, so the set of keys changes with the state, while counter
    // and sub are written each time.
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i]) s.WriteDouble(SlotKey(i), *slots[i]);
    s.WriteInt("counter", counter);
    s.WriteObject("sub", sub);
    return true;
  }
  bool DeSerializeFrom(const IReadDataStream& s) override {
    ++reads;
    lastFlag = s.GetStreamFlag();
    // Counts afresh for each read, up to 8: six slots, the counter and sub. A stream with two
    // slots, the counter and sub gives 4. A nested object counts once, whatever it contains.
    lastItemsFound = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      double v = 0;
      if (s.ReadDouble(SlotKey(i), v)) {
        slots[i] = v;
        ++lastItemsFound;
      } else if (!s.GetStreamFlag()) {
        slots[i].reset();
      }
    }
    // Reads straight into counter, which relies on a failed read leaving it unchanged when the
    // stream is incremental.
    if (s.ReadInt("counter", counter))
      ++lastItemsFound;
    else if (!s.GetStreamFlag())
      counter = 0;
    if (s.ReadObject("sub", sub))
      ++lastItemsFound;
    else if (!s.GetStreamFlag()) {
      // Reading from an empty, complete stream clears both optionals of sub.
      CEmptyDataObject empty(s.GetAttributes(), false);
      sub.DeSerializeFrom(empty);
    }
    return true;
  }
  bool SameState(const CToyState& o) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // Presence is compared first, so the values are only dereferenced when both slots are
      // filled.
      if (slots[i].has_value() != o.slots[i].has_value()) return false;
      if (slots[i] && !SameBits(*slots[i], *o.slots[i])) return false;
    }
    return counter == o.counter && sub == o.sub;
  }
};

}  // namespace SerializationTest
