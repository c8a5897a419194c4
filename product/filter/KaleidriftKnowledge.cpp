/*
 * Turns tab-separated knowledge text into records and, separately, resets those entries of a value
 * array that belong to types not currently selected. Parsing narrows from text to lines, tab
 * fields, assignments and numbers, working on views into the caller's text until names are copied
 * into the record. A number that fails to convert costs the whole line, while an assignment
 * without the expected shape costs only itself.
 */
#include "product/filter/KaleidriftKnowledge.h"

#include <cctype>
#include <charconv>

#include "core/DebugOutput.h"

namespace Qoravel::Kaleidrift {

namespace {

// kRefused passes over one assignment; kBadNumber makes ParseRecord give up the whole record.
enum class Parsed { kAdded, kRefused, kBadNumber };

// The texts between separators; a trailing empty one is dropped, a text without separator is
// one piece even when empty.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // "a;b;" gives two pieces, but "a;;" gives "a" and an empty one, since only the last empty piece
  // is dropped.
  if (start < text.size() || pieces.empty()) pieces.push_back(text.substr(start));
  return pieces;
}

// Leading blanks and a "+" are accepted and trailing text ignored, as by the standard decimal
// conversions, but without their locale.
std::string_view NumberStart(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // from_chars rejects a leading plus, so it is cut here; "+-5" keeps its plus and fails to
  // convert.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

bool ToInt(std::string_view text, int& out) {
  text = NumberStart(text);
  // "12.7" gives 12; text without digits or a value beyond int fails and leaves out unchanged.
  return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

bool ToDouble(std::string_view text, double& out) {
  text = NumberStart(text);
  return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

// "0.5" or "[0,0.25,1]".
bool ParseSpec(std::string_view spec, std::vector<double>& values) {
  if (!spec.empty() && spec.front() == '[') {
    spec.remove_prefix(1);
    spec = spec.substr(0, spec.find(']'));
    // "[]" yields one empty item, which fails to convert, so a list is never accepted without
    // values.
    for (const std::string_view item : Split(spec, ',')) {
      double v;
      if (!ToDouble(item, v)) return false;
      values.push_back(v);
    }
    return true;
  }
  double v;
  if (!ToDouble(spec, v)) return false;
  values.push_back(v);
  return true;
}

// "position:spec" or "position:(group|alternative|...)"; "/" as an alternative adds nothing to it.
Parsed ParseAssignment(std::string_view text, KnowledgeRecord& record) {
  // Searching from index 1 leaves at least one character for the position. The empty piece that an
  // empty field yields is refused here and does no harm.
  const std::size_t colon = text.size() > 2 ? text.find(':', 1) : std::string_view::npos;
  if (colon == std::string_view::npos) return Parsed::kRefused;
  int position;
  if (!ToInt(text.substr(0, colon), position)) return Parsed::kBadNumber;
  std::string_view spec = text.substr(colon + 1);
  if (spec.empty() || spec.front() != '(') {
    Assignment assignment{position, {}};
    if (!ParseSpec(spec, assignment.values)) return Parsed::kBadNumber;
    record.fixed.push_back(std::move(assignment));
    return Parsed::kAdded;
  }
  std::string_view inner = spec.substr(1);
  inner = inner.substr(0, inner.rfind(')'));
  const std::size_t bar = inner.find('|', 1);
  if (bar == std::string_view::npos) return Parsed::kRefused;
  const auto alternatives = Split(inner.substr(bar + 1), '|');
  // Assignments naming the same group are aligned by index: "33:(a|0|1)" and "36:(a|/|2)" make
  // alternative 0 set only 33 to 0, and alternative 1 set 33 to 1 and 36 to 2.
  auto& group = record.groups[std::string(inner.substr(0, bar))];
  // Only grows, as a shorter later list must not drop alternatives already filled.
  if (group.size() < alternatives.size()) group.resize(alternatives.size());
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (alternatives[i] == "/") continue;
    Assignment assignment{position, {}};
    if (!ParseSpec(alternatives[i], assignment.values)) return Parsed::kBadNumber;
    group[i].push_back(std::move(assignment));
  }
  return Parsed::kAdded;
}

// One record line; false when a number in it does not convert.
bool ParseRecord(const std::vector<std::string_view>& fields, KnowledgeRecord& record) {
  if (!ToInt(fields[0], record.iterations)) return false;
  record.name = std::string(fields[1]);
  if (fields.size() > 2)
    for (const std::string_view part : Split(fields[2], ';'))
      if (ParseAssignment(part, record) == Parsed::kBadNumber) return false;
  if (fields.size() > 3)
    for (const std::string_view part : Split(fields[3], ',')) {
      int flag;
      if (!ToInt(part, flag)) return false;
      record.flags.push_back(flag);
    }
  return true;
}

}  // namespace

void ParseKnowledge(std::string_view text, std::vector<KnowledgeRecord>& records) {
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    // Counted before any skip, so the debug line gives the 1-based line with blank and comment
    // lines included.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (line.find("# IGNORE") != std::string_view::npos) return;
      continue;
    }
    const auto fields = Split(line, '\t');
    if (fields.size() < 2) continue;
    // Fresh for each line, so whatever a failing line had already filled in is discarded with it.
    KnowledgeRecord record;
    if (!ParseRecord(fields, record)) {
      Wexel::System::OutputDebugLine(
          ("Kaleidrift: knowledge line " + std::to_string(number) + " skipped: a number does not convert")
              .c_str());
      continue;
    }
    records.push_back(std::move(record));
  }
}

namespace {

struct Reset {
  int position;
  float value;
};
struct TypeResets {
  int type;
  std::vector<Reset> resets;
};
struct TypeGroup {
  int typePosition;
  std::vector<TypeResets> types;
};

// The two oscillators' and the two filters' type parameters, and per type the positions only
// that type uses, with their neutral values.
const std::vector<TypeGroup>& TypeGroups() {
  // Built once on first use, which C++ makes thread-safe. No reset position is a type position or
  // occurs in two groups, so the order of groups does not matter.
  static const std::vector<TypeGroup> groups = {
      {33,
       {{0, {{36, 0}, {37, 1}, {38, 12}}},
        {1, {{40, 0}, {41, 6}, {42, 0}, {34, 0}, {43, 0.5f}}},
        {2, {{45, 1}, {47, 12}, {48, 0.2f}}},
        {3, {{51, 1}, {52, 25}, {53, 800}, {54, 12}}},
        {4, {{55, 25}, {56, 250}, {57, 24}}},
        {5, {}}}},
      {61,
       {{0, {{64, 0}, {65, 1}, {66, 12}}},
        {1, {{68, 0}, {69, 6}, {70, 0}, {62, 0}, {71, 0.5f}}},
        {2, {{73, 1}, {75, 1}, {76, 0.2f}}},
        {3, {{79, 1}, {80, 25}, {81, 800}, {82, 12}}},
        {4, {{83, 25}, {84, 250}, {85, 24}}},
        {5, {}}}},
      {91,
       {{0, {{94, 1}, {95, 24}}},
        {1, {{96, 4}, {98, 24}}},
        {2, {{99, 1}, {100, 0}, {101, 1200}, {102, 36}}},
        {3, {{103, 100}, {104, 250}, {105, 36}}},
        {4, {}}}},
      {109,
       {{0, {{112, 1}, {113, 24}}},
        {1, {{114, 4}, {116, 24}}},
        {2, {{117, 1}, {118, 0}, {119, 1200}, {120, 36}}},
        {3, {{121, 100}, {122, 250}, {123, 36}}},
        {4, {}}}},
  };
  return groups;
}

}  // namespace

void NeutraliseInactiveTypes(float* values, std::size_t count) {
  for (const TypeGroup& group : TypeGroups()) {
    // The group's reset positions all lie above its type position, so they are beyond count too.
    if (std::size_t(group.typePosition) >= count) continue;
    const float current = values[group.typePosition];
    for (const TypeResets& type : group.types) {
      // Compared exactly: with 1 at position 33, positions 34 and 40 to 43 keep their values and
      // those of the other types are reset. A value matching no type, such as 1.5, resets them
      // all.
      if (float(type.type) == current) continue;
      for (const Reset& reset : type.resets)
        if (std::size_t(reset.position) < count) values[reset.position] = reset.value;
    }
  }
}

}  // namespace Qoravel::Kaleidrift
