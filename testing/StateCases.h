// The plug-in states every format's loader is given in its state tests, made from a good state's
// text: the state itself (applied whole), and documents refused whole (the old state kept): no
// XML, another root, an empty preset, and settings the settings file refuses.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace Wexel::Testing {

struct StateCase {
  const char* what;
  std::string text;
  bool applies;
};

// The good text with the attribute key set to value (added to the root when it is missing).
inline std::string WithAttribute(const std::string& good, const std::string& key, const std::string& value) {
  const std::regex present(" " + key + "=\"[^\"]*\"");
  if (std::regex_search(good, present))
    return std::regex_replace(good, present, " " + key + "=\"" + value + "\"");
  const std::size_t root = good.find("<Preset") + 7;
  return good.substr(0, root) + " " + key + "=\"" + value + "\"" + good.substr(root);
}

inline std::vector<StateCase> StateCases(const std::string& good) {
  std::string controller = WithAttribute(good, "MIDIInputDefault", "false");
  controller.insert(controller.rfind("</Preset>"),
                    "<MIDIInputSettings><setting0 number=\"-7\"/></MIDIInputSettings>");
  return {
      {"the good state", good, true},
      {"no XML", "garbage", false},
      {"another root", "<Other><inputParams count=\"3\" p2=\"-20\"/></Other>", false},
      {"an empty preset", "<Preset version=\"4\"/>", false},
      {"program change channel 9999", WithAttribute(good, "MIDIProgramChangeChannel", "9999"), false},
      {"controller -7", controller, false},
      {"preset path out of its folder",
       WithAttribute(good, "currentPresetFilePath", "../../../../etc/passwd"), false},
  };
}

}  // namespace Wexel::Testing
