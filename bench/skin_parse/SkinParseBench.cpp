// Cost of reading and expanding a synthetic skin: 500 definitions, templates nested 50
// deep (each holding the next one's content slot) and a REPEAT of 1000 passes whose
// body uses both.
#include "testing/Bench.h"

#include <string>

#include "appengine/document/SkinParser.h"

namespace {

using namespace Wexel::AppEngine;

// Counts the elements the parser's own handling leaves over. The count is taken after the base
// call, because only then is it known whether the base took the element.
class CCountingParser : public CSkinParser {
 public:
  CCountingParser() : CSkinParser(nullptr) {}
  bool HandleBeginElement(const char* name, const Wexel::Containers::IConstNamedAttributes& attributes,
                          bool* handled) override {
    // The base reports into a local flag, so the count works even when the caller passes a null
    // handled pointer.
    bool taken = false;
    const bool result = CSkinParser::HandleBeginElement(name, attributes, &taken);
    if (handled) *handled = taken;
    if (!taken) ++elements;
    return result;
  }
  long elements = 0;
};

// Needs defines of at least 8, since the REPEAT body uses D7, and depth of at least 1, since T0 is
// always written and the body names T(depth - 1).
std::string SyntheticSkin(int defines, int depth, int repeats) {
  std::string skin = "<SKIN>\n<DEFINE>\n";
  for (int i = 0; i < defines; ++i)
    skin += "<D" + std::to_string(i) + " base_type=\"BUTTON\" w=\"" + std::to_string(i) + "\" h=\"$H$\"/>\n";
  skin += "</DEFINE>\n<VARIABLE id=\"H\" formula=\"2*8\"/>\n";
  skin += "<TEMPLATE id=\"T0\" p=\"0\"><LEAF p=\"$p$\"><TEMPLATE_INNER_CONTENT/></LEAF></TEMPLATE>\n";
  // Each template wraps the one before and passes its own p and content slot down. For i = 1 this
  // gives T1 holding G1 holding T0, so using T49 at depth 50 opens G49 down to G1 and then LEAF.
  for (int i = 1; i < depth; ++i) {
    const std::string me = std::to_string(i);
    const std::string inner = "T" + std::to_string(i - 1);
    skin += "<TEMPLATE id=\"T" + me + "\" p=\"0\"><G" + me + " p=\"$p$\"><" + inner +
            " p=\"$p$\"><TEMPLATE_INNER_CONTENT/></" + inner + "></G" + me + "></TEMPLATE>\n";
  }
  for (int i = 0; i < defines; ++i) skin += "<D" + std::to_string(i) + " text=\"$H$\"/>\n";
  const std::string top = "T" + std::to_string(depth - 1);
  skin += "<REPEAT count=\"" + std::to_string(repeats) + "\"><ROW i=\"$index$\"><D7 k=\"$index$\"/><" + top +
          " p=\"$index$\"><CELL/></" + top + "></ROW></REPEAT>\n</SKIN>\n";
  return skin;
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  // Built once outside the timed lambda, so string building stays out of the figure.
  const std::string skin = SyntheticSkin(500, 50, 1000);
  long elements = 0;
  bool ok = true;
  const double seconds = Bench::TimeBest(5, [&] {
    // A new parser for each run starts the count at zero; ok and elements keep the values of the
    // last run, while seconds is that of the fastest.
    CCountingParser parser;
    parser.SetRootElementName("SKIN");
    ok = parser.ParseString(skin.c_str());
    elements = parser.elements;
  });
  Bench::Line("skin_parse_repeat1000_nest50_defines500")
      .Add("ms", seconds * 1e3)
      .Add("elements", static_cast<double>(elements))
      .Add("us_per_element", seconds * 1e6 / static_cast<double>(elements))
      .Add("input_kb", static_cast<double>(skin.size()) / 1024.0)
      .Add("ok", ok ? 1.0 : 0.0);
  return ok ? 0 : 1;
}
