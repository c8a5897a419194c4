// Kaleidrift knowledge: named recipes that fix some parameters to chosen values, read from
// tab-separated text lines, and the fixed clean-up rules applied to every drawn set.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Qoravel::Kaleidrift {

// A parameter position and its candidate values (never empty).
struct Assignment {
  int position = 0;
  std::vector<double> values;
};

struct KnowledgeRecord {
  int iterations = 0;
  std::string name;
  std::vector<Assignment> fixed;
  // Group name -> alternatives; one alternative of each group is applied.
  std::map<std::string, std::vector<std::vector<Assignment>>> groups;
  std::vector<int> flags;
};

// Adds the records of one text: lines of iteration count, name, assignments (";") and flags
// (","), separated by tabs; "#" starts a comment and "# IGNORE" ends the text. A line with a
// number that does not convert is skipped with a debug line, the others still count.
void ParseKnowledge(std::string_view text, std::vector<KnowledgeRecord>& records);

// Resets the parameters that only matter for another type than the current one at each of
// the four type positions; positions at or beyond count are left alone.
void NeutraliseInactiveTypes(float* values, std::size_t count);

}  // namespace Qoravel::Kaleidrift
