// The module's exported entry points, over our AAX layer; they reach the adapter's
// GetEffectDescriptions.
#include "platform/aax/module/AAXModule.h"

AAX_EXPORT_MODULE_ENTRY_POINTS()
