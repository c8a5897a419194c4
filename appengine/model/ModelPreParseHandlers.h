// The element handlers of a model file's pre-parse: nothing is built; each element
// names the identifiers it will refer to (links, formulas, lists, the actions'
// prepare step), so that the build creates only the objects the skin uses, and marks
// those asked to be exposed or kept. The collections' own handlers come from
// CSkinModelCollections.
#pragma once

namespace Wexel::AppEngine {
class CSkinModelFactory;
}

namespace Wexel::AppEngine::ModelPreParse {

// Registers the handlers in the factory's parser; they use the factory while it parses.
void RegisterHandlers(CSkinModelFactory& f);

}  // namespace Wexel::AppEngine::ModelPreParse
