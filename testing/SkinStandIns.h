// Stand-ins for what a product's skin binds, so that the skin opens without its product (for
// benchmarks and pictures): a plain parameter for each param_id, a text for each string_id, and
// the names of the actions its action_id attributes run; its pictures named from its folder.
#pragma once

#include <regex>
#include <set>
#include <string>

namespace TestKit {

// The values of one attribute throughout the skin, each once (those naming a variable left out).
inline std::set<std::string> SkinAttributeValues(const std::string& skin, const std::string& attribute) {
  std::set<std::string> values;
  const std::regex pattern("\\b" + attribute + "=\"([^\"$]+)\"");
  for (auto it = std::sregex_iterator(skin.begin(), skin.end(), pattern); it != std::sregex_iterator(); ++it)
    values.insert((*it)[1]);
  return values;
}

// The skin with a model of stand-ins for its parameters and texts, and its relative picture
// paths made absolute from folder, so that it opens from anywhere.
inline std::string WithStandIns(std::string skin, const std::string& folder) {
  std::string model = "<MODEL>";
  for (const std::string& id : SkinAttributeValues(skin, "param_id"))
    model += "<PARAM id=\"" + id + "\" max=\"1\"/>";
  for (const std::string& id : SkinAttributeValues(skin, "string_id")) model += "<STRING id=\"" + id + "\"/>";
  model += "</MODEL>";
  const std::size_t root = skin.find("<SKIN");
  if (root == std::string::npos) return skin;
  skin.insert(skin.find('>', root) + 1, model);
  // Picture files only: a relative path ending in a file type (not a scaling such as "0.5").
  return std::regex_replace(skin, std::regex("(\\bimage\\w*=\")([^/\"$][^\"]*\\.[A-Za-z]+\")"),
                            "$1" + folder + "/$2");
}

}  // namespace TestKit
